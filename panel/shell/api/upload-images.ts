import { ApiError } from './api-error';
import { apiClient } from './clients';
import { buildFormData } from './form-data';

export type UploadProgress = (percent: number) => void;

function urlsOf(body: unknown): string[] {
  const list = Array.isArray(body) ? body : [body];
  return list.filter((item): item is string => typeof item === 'string' && item !== '');
}

/** Uploads images as one multipart request and returns their addresses. */
export async function uploadImages(files: Blob[], onProgress?: UploadProgress): Promise<string[]> {
  if (files.length === 0) return [];
  const body = buildFormData([{ name: 'images', value: files }]);
  const { data } = await apiClient.post<unknown>('/upload', body, {
    onUploadProgress: onProgress
      ? (event) => {
          if (event.total) onProgress(Math.round((event.loaded / event.total) * 100));
        }
      : undefined,
  });
  return urlsOf(data);
}

/** Uploads one image; fails when the service gives back no address. */
export async function uploadImage(file: Blob, onProgress?: UploadProgress): Promise<string> {
  const [url] = await uploadImages([file], onProgress);
  if (!url) throw new ApiError();
  return url;
}
