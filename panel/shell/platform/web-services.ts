import { GoogleSignInError } from './google-sign-in-error';
import type { GoogleAuthApi, NotificationsApi, PlatformFeatures, PushMessage, SupportChatApi } from './types';

/**
 * Browser notifications. This build ships no push-messaging client, so no push token is
 * registered; notices raised by the panel itself use the browser's notification API.
 */
export function createWebNotifications(features: () => PlatformFeatures): NotificationsApi {
  const listeners = new Set<(message: PushMessage) => void>();
  return {
    isSupported: async () => features().webPush,
    init: async () => {},
    registerToken: async () => null,
    onMessage(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    async showNative({ title, body }) {
      if (typeof Notification === 'undefined' || Notification.permission !== 'granted') return;
      new Notification(title, { body });
    },
    teardown: () => listeners.clear(),
  };
}

/** Google sign-in needs the identity provider's client, which this build does not load. */
export function createWebAuth(): GoogleAuthApi {
  return {
    signInWithGoogle: async () => {
      throw new GoogleSignInError('unavailable');
    },
    preloadGoogle: async () => {},
  };
}

export function createWebSupportChat(): SupportChatApi {
  return { load: async () => {}, unload: () => {}, identify: () => {} };
}
