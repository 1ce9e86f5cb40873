import type { Settings } from '../settings';
import type { PlatformFeatures } from './types';

export const NO_FEATURES: PlatformFeatures = Object.freeze({
  webPush: false,
  googleSignIn: false,
  supportChat: false,
  tour: false,
  fileDrop: false,
});

export function browserOffersPush(): boolean {
  return (
    typeof navigator !== 'undefined' &&
    'serviceWorker' in navigator &&
    typeof window !== 'undefined' &&
    'PushManager' in window &&
    'Notification' in window
  );
}

export function deriveFeatures(settings: Settings, offersPush: boolean): PlatformFeatures {
  const { flags, push, supportChat } = settings;
  return Object.freeze({
    webPush: flags.webPush && push !== null && push.vapidKey !== '' && offersPush,
    googleSignIn: flags.googleSignIn && push !== null,
    supportChat: flags.supportChat && supportChat !== null,
    tour: flags.tour,
    fileDrop: true,
  });
}
