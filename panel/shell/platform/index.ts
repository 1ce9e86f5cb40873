export { platform, SESSION_STORAGE_KEY } from './platform';
export { reloadApp, RELOAD_GUARD_KEY } from './reload-guard';
export { DOWNLOAD_ERROR, type FileRecord } from './file-data';
export { sanitizeHtmlText } from './sanitize-print-html';
export { webAddress } from './web-address';
export { CLIPBOARD_ERROR } from './web-clipboard';
export { GoogleSignInError, type GoogleSignInErrorCode } from './google-sign-in-error';
export {
  createStorageWrapper,
  createGuardedStore,
  localStore,
  sessionStore,
  type StorageWrapper,
} from './storage';
export type { SecretName, SecretStore } from './secret-store';
export type { PreviewOptions } from './preview-store';
export type {
  AuthStorage,
  NotificationsApi,
  Platform,
  PlatformFeatures,
  PlatformKind,
  PrintOptions,
  UsePrintOptions,
} from './types';
