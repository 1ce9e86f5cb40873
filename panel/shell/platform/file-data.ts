import { isSameOrigin } from './external-address';

/** What `platform.saveFile` accepts. */
export interface FileRecord {
  data: string | Blob | ArrayBuffer | ArrayBufferView;
  filename?: string;
  mime?: string;
}

export const DEFAULT_FILE_NAME = 'dosya';
export const DOWNLOAD_ERROR = 'Dosya indirilemedi.';

export async function toBytes(data: FileRecord['data']): Promise<Uint8Array> {
  if (typeof data === 'string') return new TextEncoder().encode(data);
  if (data instanceof Blob) return new Uint8Array(await data.arrayBuffer());
  if (data instanceof ArrayBuffer) return new Uint8Array(data);
  if (ArrayBuffer.isView(data)) return new Uint8Array(data.buffer, data.byteOffset, data.byteLength);
  return new Uint8Array(data as ArrayLike<number>);
}

export function toBlob({ data, mime }: FileRecord): Blob {
  if (data instanceof Blob) return mime && mime !== data.type ? new Blob([data], { type: mime }) : data;
  if (typeof data === 'string') return new Blob([data], { type: mime || 'text/plain;charset=utf-8' });
  const bytes =
    data instanceof ArrayBuffer
      ? new Uint8Array(data)
      : new Uint8Array(data.buffer, data.byteOffset, data.byteLength);
  return new Blob([bytes as Uint8Array<ArrayBuffer>], { type: mime || 'application/octet-stream' });
}

/** The name a download is saved under when the caller gave none. */
export function fileNameFromAddress(url: URL): string {
  if (url.protocol === 'blob:' || url.protocol === 'data:') return DEFAULT_FILE_NAME;
  const segment = url.pathname.split('/').filter(Boolean).pop();
  if (!segment) return DEFAULT_FILE_NAME;
  try {
    return decodeURIComponent(segment);
  } catch {
    return segment;
  }
}

/** A resolved address, or null when it cannot be resolved against the page. */
export function resolveAddress(address: string, base: string): URL | null {
  try {
    return new URL(address, base);
  } catch {
    return null;
  }
}

/** Whether the page itself can fetch the address (its own origin, blob: or data:). */
export function isLocalAddress(url: URL, pageUrl: string): boolean {
  return url.protocol === 'blob:' || url.protocol === 'data:' || isSameOrigin(url, new URL(pageUrl));
}
