import { getSettings } from '../settings';
import { findHostBridge } from './bridge';
import { browserOffersPush, deriveFeatures, NO_FEATURES } from './features';
import { openInternal } from './internal-navigation';
import { openPreview } from './preview-store';
import { reloadApp } from './reload-guard';
import { createSecretStore } from './secret-store';
import { storage } from './storage';
import type { AuthStorage, Platform } from './types';
import { writeTextInBrowser } from './web-clipboard';
import { downloadUrlInBrowser, saveFileInBrowser } from './web-files';
import { openExternalInBrowser } from './web-open-external';
import { printHtmlInBrowser, useBrowserPrint } from './web-print';
import { createRealtime } from './realtime';
import { createWebAuth, createWebNotifications, createWebSupportChat } from './web-services';

export const SESSION_STORAGE_KEY = 'kelvora.session.v1';

const authStorage: AuthStorage = {
  read: <T>() => storage.get<T>(SESSION_STORAGE_KEY),
  write: (record) => storage.set(SESSION_STORAGE_KEY, record),
  clear: () => storage.remove(SESSION_STORAGE_KEY),
};

let chunkGuardInstalled = false;

/** A code chunk that fails to load (a stale name after an update) reloads the page once. */
function installChunkFailureGuard() {
  if (chunkGuardInstalled) return;
  chunkGuardInstalled = true;
  window.addEventListener('vite:preloadError', (event) => {
    if (reloadApp('preload-error')) event.preventDefault();
  });
}

let initialising: Promise<void> | null = null;

/** The one object through which pages reach what differs between a browser and the desktop host. */
export const platform: Platform = {
  kind: 'web',
  features: NO_FEATURES,
  storage,
  authStorage,
  secretStore: createSecretStore(),
  clipboard: { writeText: writeTextInBrowser },
  openExternal: openExternalInBrowser,
  openInternal,
  previewHtml: (html, options) => openPreview(html, options),
  usePrint: useBrowserPrint,
  printHtml: printHtmlInBrowser,
  saveFile: saveFileInBrowser,
  downloadUrl: (address, filename) =>
    downloadUrlInBrowser(address, filename, (url) => platform.openExternal(url)),
  notifications: createWebNotifications(() => platform.features),
  auth: createWebAuth(),
  realtime: createRealtime(),
  supportChat: createWebSupportChat(),
  init() {
    initialising ??= (async () => {
      const settings = getSettings();
      platform.features = deriveFeatures(settings, browserOffersPush());
      installChunkFailureGuard();
      const bridge = findHostBridge();
      if (bridge) {
        const desktop = (await import('./desktop')) as typeof import('./desktop') | undefined;
        // No module means its load failed and the reload guard is reloading the page: keep the start screen.
        if (!desktop) return new Promise<never>(() => {});
        desktop.applyDesktop(platform, bridge);
      }
    })();
    // A failed start may be retried ("Tekrar Dene").
    initialising.catch(() => {
      initialising = null;
    });
    return initialising;
  },
};
