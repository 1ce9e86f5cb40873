import { getSettings } from '../settings';

/** A list answer of the OMR API; anything that is not a list counts as empty. */
export function omrList<T = unknown>(body: unknown): T[] {
  return Array.isArray(body) ? (body as T[]) : [];
}

/** A detail answer of the OMR API; a missing or non-object answer counts as an empty object. */
export function omrDetail<T extends object = Record<string, unknown>>(body: unknown): Partial<T> {
  return body !== null && typeof body === 'object' && !Array.isArray(body) ? (body as Partial<T>) : {};
}

/**
 * Where an image the OMR API names is found: absolute, protocol-relative and data addresses as
 * they are, anything else under the OMR API's origin with exactly one slash between.
 */
export function omrImageUrl(
  address: string | null | undefined,
  omrApiUrl: string = getSettings().omrApiUrl,
): string | null {
  const text = (address ?? '').trim();
  if (!text) return null;
  if (/^[A-Za-z][A-Za-z0-9+.-]*:\/\//.test(text) || text.startsWith('//') || text.startsWith('data:'))
    return text;
  return `${new URL(omrApiUrl).origin}/${text.replace(/^\/+/, '')}`;
}
