/**
 * The desktop variant of the platform adapter. It is its own code chunk, loaded only when
 * the host's command bridge is present, and overwrites the members that differ there.
 */
import { DESKTOP_PLATFORM } from '../settings';
import { hostErrorText, type HostBridge } from './bridge';
import { printHtmlOnDesktop, useDesktopPrint } from './desktop-print';
import { classifyExternal } from './external-address';
import {
  DEFAULT_FILE_NAME,
  DOWNLOAD_ERROR,
  fileNameFromAddress,
  toBytes,
  type FileRecord,
} from './file-data';
import { DESKTOP_GOOGLE_SIGN_IN_MESSAGE, GoogleSignInError } from './google-sign-in-error';
import { installLinkInterception } from './link-interception';
import { warn } from './log';
import type { NotificationsApi, Platform } from './types';
import { writeTextInBrowser } from './web-clipboard';
import { localDownloadAddress } from './web-files';

const SAVE_ERROR = 'Dosya kaydedilemedi.';

const inertNotifications: NotificationsApi = {
  isSupported: async () => false,
  init: async () => {},
  registerToken: async () => null,
  onMessage: () => () => {},
  showNative: async () => {},
  teardown: () => {},
};

export function createDesktopSaveFile(bridge: HostBridge) {
  return async function saveFile(file: FileRecord): Promise<void> {
    const bytes = await toBytes(file.data);
    const name = file.filename ? file.filename : DEFAULT_FILE_NAME;
    try {
      await bridge.invoke('save_file', bytes, { headers: { 'x-file-name': encodeURIComponent(name) } });
    } catch (error) {
      throw new Error(hostErrorText(error, SAVE_ERROR));
    }
  };
}

export function applyDesktop(platform: Platform, bridge: HostBridge): void {
  const openExternal = (address: string) => {
    const target = classifyExternal(address, window.location.href);
    if (target.kind === 'refused') {
      warn('platform.openExternal', target.warning);
      return;
    }
    bridge.invoke('plugin:opener|open_url', { url: target.url }).catch(() => {
      console.warn('platform.openExternal: bağlantı açılamadı.');
    });
  };
  const saveFile = createDesktopSaveFile(bridge);

  platform.kind = DESKTOP_PLATFORM;
  platform.features = Object.freeze({
    ...platform.features,
    webPush: false,
    googleSignIn: false,
    supportChat: false,
  });
  platform.clipboard = {
    async writeText(text) {
      try {
        await bridge.invoke('plugin:clipboard-manager|write_text', { text });
      } catch {
        await writeTextInBrowser(text);
      }
    },
  };
  platform.openExternal = openExternal;
  platform.saveFile = saveFile;
  platform.downloadUrl = async (address, filename) => {
    const url = localDownloadAddress(address, openExternal);
    if (!url) return;
    let body: Blob;
    try {
      const response = await fetch(url.href);
      if (!response.ok) throw new Error(DOWNLOAD_ERROR);
      body = await response.blob();
    } catch {
      throw new Error(DOWNLOAD_ERROR);
    }
    await saveFile({ data: body, filename: filename || fileNameFromAddress(url) });
  };
  platform.usePrint = useDesktopPrint;
  platform.printHtml = printHtmlOnDesktop;
  platform.notifications = inertNotifications;
  platform.auth = {
    signInWithGoogle: async () => {
      throw new GoogleSignInError('unavailable', DESKTOP_GOOGLE_SIGN_IN_MESSAGE);
    },
    preloadGoogle: async () => {},
  };
  platform.supportChat = { load: async () => {}, unload: () => {}, identify: () => {} };

  installLinkInterception(openExternal);
}
