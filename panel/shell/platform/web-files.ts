import { isLocalAddress, resolveAddress, toBlob, type FileRecord } from './file-data';
import { warn } from './log';

const REVOKE_AFTER_MS = 40000;

function clickDownloadAnchor(href: string, filename: string) {
  const anchor = document.createElement('a');
  anchor.href = href;
  anchor.download = filename;
  anchor.rel = 'noopener';
  anchor.style.display = 'none';
  document.body.appendChild(anchor);
  anchor.click();
  anchor.remove();
}

/** Browser: hands the file to the browser's download. */
export async function saveFileInBrowser(file: FileRecord): Promise<void> {
  const href = URL.createObjectURL(toBlob(file));
  clickDownloadAnchor(href, file.filename ?? '');
  setTimeout(() => URL.revokeObjectURL(href), REVOKE_AFTER_MS);
}

/**
 * The address a download fetches itself: only one on the page's own origin. Another origin is
 * handed to `openExternal` and an invalid one is dropped with a warning; both give null.
 */
export function localDownloadAddress(address: string, openExternal: (address: string) => void): URL | null {
  const url = resolveAddress(address, window.location.href);
  if (!url) {
    warn('platform.downloadUrl', 'geçersiz adres yok sayıldı.');
    return null;
  }
  if (!isLocalAddress(url, window.location.href)) {
    openExternal(url.href);
    return null;
  }
  return url;
}

export async function downloadUrlInBrowser(
  address: string,
  filename: string | undefined,
  openExternal: (address: string) => void,
): Promise<void> {
  const url = localDownloadAddress(address, openExternal);
  if (url) clickDownloadAnchor(url.href, filename ?? '');
}
