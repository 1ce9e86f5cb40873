export type QueryParams = Record<string, unknown> | URLSearchParams;

function encodePart(text: string): string {
  return encodeURIComponent(text)
    .replace(/%3A/gi, ':')
    .replace(/%24/g, '$')
    .replace(/%2C/gi, ',')
    .replace(/%5B/gi, '[')
    .replace(/%5D/gi, ']')
    .replace(/%20/g, '+');
}

function valueText(value: unknown): string {
  if (value instanceof Date) return value.toISOString();
  if (value !== null && typeof value === 'object') return JSON.stringify(value);
  return String(value);
}

/**
 * Serialises request parameters the way the services read them: arrays as repeated `key[]`, dates as ISO
 * text, objects as JSON, null and absent values left out.
 */
export function encodeQuery(params: QueryParams | null | undefined): string {
  if (!params) return '';
  if (params instanceof URLSearchParams) return params.toString();
  const pairs: string[] = [];
  for (const key of Object.keys(params)) {
    const value = params[key];
    if (value === null || value === undefined) continue;
    if (Array.isArray(value)) {
      for (const element of value) {
        if (element === null || element === undefined) continue;
        pairs.push(`${encodePart(`${key}[]`)}=${encodePart(valueText(element))}`);
      }
      continue;
    }
    pairs.push(`${encodePart(key)}=${encodePart(valueText(value))}`);
  }
  return pairs.join('&');
}
