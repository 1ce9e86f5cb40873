/** How an address given to `openExternal` is opened, or why it is not. */
export type ExternalTarget =
  { kind: 'handoff'; url: string } | { kind: 'browser'; url: string } | { kind: 'refused'; warning: string };

const SCHEME_OR_NETWORK_PATH = /^(?:[a-z][a-z0-9+.-]*:|\/\/)/i;
export const HANDOFF_SCHEMES = new Set(['mailto:', 'tel:', 'sms:']);
export const WEB_SCHEMES = new Set(['http:', 'https:']);

export function classifyExternal(address: string, base: string): ExternalTarget {
  const text = typeof address === 'string' ? address.trim() : '';
  if (!SCHEME_OR_NETWORK_PATH.test(text)) {
    return {
      kind: 'refused',
      warning:
        'göreli yol açılmaz (hash kipinde sunucu yoluna gider); uygulama içi yol için platform.openInternal kullanın.',
    };
  }
  let url: URL;
  try {
    url = new URL(text, base);
  } catch {
    return { kind: 'refused', warning: 'geçersiz adres yok sayıldı.' };
  }
  if (HANDOFF_SCHEMES.has(url.protocol)) return { kind: 'handoff', url: url.href };
  if (WEB_SCHEMES.has(url.protocol)) return { kind: 'browser', url: url.href };
  return { kind: 'refused', warning: `'${url.protocol}' şeması desteklenmiyor.` };
}

/**
 * Same scheme, host and port. URL.origin cannot be used: for the desktop host's own scheme
 * (kelvora://app) it is the opaque "null", which would match every other such address.
 */
export function isSameOrigin(url: URL, page: URL): boolean {
  return url.protocol === page.protocol && url.host === page.host;
}
