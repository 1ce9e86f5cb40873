/** Keeps only the last path segment and drops control characters; an empty result means no name. */
export function cleanFileName(name: string): string | undefined {
  const base = name.split(/[/\\]/).pop() ?? '';
  // eslint-disable-next-line no-control-regex
  const cleaned = base.replace(/[\u0000-\u001f\u007f]/g, '').trim();
  return cleaned || undefined;
}

function extendedName(header: string): string | undefined {
  const match = /filename\*\s*=\s*("[^"]*"|[^;]*)/i.exec(header);
  if (!match) return undefined;
  let value = match[1].trim();
  if (value.startsWith('"') && value.endsWith('"') && value.length >= 2) value = value.slice(1, -1);
  const marker = value.indexOf("''");
  if (marker >= 0) value = value.slice(marker + 2);
  try {
    return decodeURIComponent(value);
  } catch {
    return undefined;
  }
}

function plainName(header: string): string | undefined {
  const quoted = /(?:^|;)\s*filename\s*=\s*"((?:\\.|[^"\\])*)"/i.exec(header);
  if (quoted) return quoted[1].replace(/\\(.)/g, '$1');
  const bare = /(?:^|;)\s*filename\s*=\s*([^;]*)/i.exec(header);
  return bare ? bare[1].trim() : undefined;
}

/** The file name a `Content-Disposition` header names, preferring the RFC 5987 form. */
export function fileNameFromContentDisposition(header: string | null | undefined): string | undefined {
  if (!header) return undefined;
  for (const candidate of [extendedName(header), plainName(header)]) {
    if (candidate === undefined) continue;
    const cleaned = cleanFileName(candidate);
    if (cleaned) return cleaned;
  }
  return undefined;
}
