/**
 * A file or image address the services gave, when it may be opened outside the panel: only absolute
 * http(s) addresses. "javascript:", "data:", "file:" and the like (a scheme and "//" is not enough) are
 * never opened, whatever a stored record holds.
 */
export function webAddress(address: unknown): string | null {
  if (typeof address !== 'string') return null;
  const text = address.trim();
  if (!/^https?:\/\//i.test(text)) return null;
  try {
    const url = new URL(text);
    return url.protocol === 'http:' || url.protocol === 'https:' ? url.href : null;
  } catch {
    return null;
  }
}
