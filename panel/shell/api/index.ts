export {
  ApiError,
  DEFAULT_ERROR_TEXT,
  errorText,
  hasKind,
  isApiError,
  isConflict,
  isForbidden,
  isTransient,
  isUnavailable,
  serviceMessage,
  toApiError,
  unhandledKind,
  type ApiErrorKind,
  type RequestDescription,
} from './api-error';
export { apiClient, lanClient, omrClient } from './clients';
export { encodeQuery, type QueryParams } from './encode-query';
export { apiPath } from './api-path';
export { normalizePage, type Page } from './normalize-page';
export { fileNameFromContentDisposition } from './content-disposition';
export { exportFileName } from './export-file-name';
export { buildFormData, type FormEntry } from './form-data';
export { uploadImage, uploadImages, type UploadProgress } from './upload-images';
export { downloadFile, fetchFile, type FetchedFile } from './download';
export { toast, TOAST_DURATION_MS, type ToastOptions } from './toast';
export { showNoticeWarning } from './notice-warning';
export { reportQueryError, reportUnexpected, type ErrorMeta } from './report-query-error';
export { createQueryClient, queryClient } from './query-client';
export { connectSession, type SessionBridge } from './session-bridge';
