import type { AxiosInstance, AxiosRequestConfig } from 'axios';
import { platform } from '../platform';
import { fileNameFromContentDisposition } from './content-disposition';

export interface FetchedFile {
  blob: Blob;
  /** The name the service gave in `Content-Disposition`, when it gave a usable one. */
  fileName?: string;
}

function headerOf(headers: unknown, name: string): string | undefined {
  if (!headers || typeof headers !== 'object') return undefined;
  const getter = (headers as { get?: (key: string) => unknown }).get;
  const value =
    typeof getter === 'function'
      ? getter.call(headers, name)
      : (headers as Record<string, unknown>)[name.toLowerCase()];
  return typeof value === 'string' ? value : undefined;
}

function toBlob(body: unknown, contentType: string | undefined): Blob {
  if (body instanceof Blob) return body;
  const options = contentType ? { type: contentType } : undefined;
  if (body instanceof ArrayBuffer || ArrayBuffer.isView(body) || typeof body === 'string') {
    return new Blob([body as BlobPart], options);
  }
  return new Blob([JSON.stringify(body)], { type: 'application/json' });
}

/** Downloads a file; a failure rejects with the `ApiError` carrying the service's message. */
export async function fetchFile(client: AxiosInstance, request: AxiosRequestConfig): Promise<FetchedFile> {
  const response = await client.request<unknown>({ responseType: 'blob', ...request });
  const blob = toBlob(response.data, headerOf(response.headers, 'content-type'));
  return {
    blob,
    fileName: fileNameFromContentDisposition(headerOf(response.headers, 'content-disposition')),
  };
}

/** Downloads a file and hands it to the platform to save under the service's name or the fallback. */
export async function downloadFile(
  client: AxiosInstance,
  request: AxiosRequestConfig,
  fallbackName: string,
): Promise<void> {
  const { blob, fileName } = await fetchFile(client, request);
  await platform.saveFile({ data: blob, filename: fileName ?? fallbackName, mime: blob.type || undefined });
}
