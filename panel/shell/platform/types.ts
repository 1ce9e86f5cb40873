import type { RefObject } from 'react';
import type { Socket } from 'socket.io-client';
import type { FileRecord } from './file-data';
import type { PreviewOptions } from './preview-store';
import type { SecretStore } from './secret-store';
import type { StorageWrapper } from './storage';

export type PlatformKind = 'web' | 'desktop';

export interface PlatformFeatures {
  webPush: boolean;
  googleSignIn: boolean;
  supportChat: boolean;
  tour: boolean;
  fileDrop: boolean;
}

export interface PrintOptions {
  documentTitle?: string;
  /** CSS added to the printed document (for example an @page rule). */
  pageStyle?: string;
}

export interface UsePrintOptions extends PrintOptions {
  contentRef: RefObject<HTMLElement | null>;
}

export interface PushMessage {
  title?: string;
  body?: string;
  data?: Record<string, string>;
}

export interface NotificationsApi {
  isSupported(): Promise<boolean>;
  init(): Promise<void>;
  registerToken(): Promise<string | null>;
  onMessage(listener: (message: PushMessage) => void): () => void;
  showNative(notice: { title: string; body?: string }): Promise<void>;
  teardown(): void;
}

export interface GoogleAuthApi {
  signInWithGoogle(): Promise<{ email: string; idToken: string }>;
  preloadGoogle(): Promise<void>;
}

export interface SupportChatIdentity {
  name?: string;
  email?: string;
  [field: string]: string | undefined;
}

export interface SupportChatApi {
  load(): Promise<void>;
  unload(): void;
  identify(identity: SupportChatIdentity): void;
}

export interface RealtimeApi {
  connect(address: string): Promise<Socket>;
}

/** The session record's persistence; its record type and validity rules belong to the session. */
export interface AuthStorage {
  read<T = unknown>(): T | null;
  write(record: unknown): void;
  clear(): void;
}

export interface Platform {
  kind: PlatformKind;
  features: PlatformFeatures;
  storage: StorageWrapper;
  authStorage: AuthStorage;
  secretStore: SecretStore;
  clipboard: { writeText(text: string): Promise<void> };
  openExternal(address: string): void;
  openInternal(path: string): void;
  previewHtml(html: string, options?: PreviewOptions): void;
  usePrint(options: UsePrintOptions): () => void;
  printHtml(html: string, options?: PrintOptions): Promise<void>;
  saveFile(file: FileRecord): Promise<void>;
  downloadUrl(address: string, filename?: string): Promise<void>;
  notifications: NotificationsApi;
  auth: GoogleAuthApi;
  realtime: RealtimeApi;
  supportChat: SupportChatApi;
  init(): Promise<void>;
}
