import { describe, expect, it } from 'vitest';
import { validateSettings } from '../settings';
import { deriveFeatures } from './features';

const required = {
  API_URL: 'https://api.example.com.tr/v1',
  OMR_API_URL: 'https://optik.example.com.tr/v1',
  OMR_SOCKET_URL: 'https://optik.example.com.tr',
};
const push = {
  PUSH_API_KEY: 'k',
  PUSH_AUTH_DOMAIN: 'd',
  PUSH_PROJECT_ID: 'p',
  PUSH_STORAGE_BUCKET: 'b',
  PUSH_MESSAGING_SENDER_ID: 's',
  PUSH_APP_ID: 'a',
};
const features = (extra: Record<string, string>, offersPush = true) =>
  deriveFeatures(validateSettings({ ...required, ...extra }, { production: true }).settings, offersPush);

describe('deriveFeatures', () => {
  it.each([
    [
      'switches on, nothing configured',
      {},
      true,
      { webPush: false, googleSignIn: false, supportChat: false },
    ],
    ['push without a VAPID key', push, true, { webPush: false, googleSignIn: true }],
    ['push with a VAPID key', { ...push, PUSH_VAPID_KEY: 'v' }, true, { webPush: true, googleSignIn: true }],
    ['push in a browser without push', { ...push, PUSH_VAPID_KEY: 'v' }, false, { webPush: false }],
    [
      'push switched off',
      { ...push, PUSH_VAPID_KEY: 'v', FEATURE_WEB_PUSH: 'false', FEATURE_GOOGLE_SIGN_IN: '0' },
      true,
      { webPush: false, googleSignIn: false },
    ],
    [
      'support chat identifiers',
      { SUPPORT_CHAT_PROPERTY_ID: 'p', SUPPORT_CHAT_WIDGET_ID: 'w' },
      true,
      { supportChat: true },
    ],
    ['tour switched off', { FEATURE_TOUR: 'FALSE' }, true, { tour: false, fileDrop: true }],
  ])('%s', (_label, extra, offersPush, expected) => {
    expect(features(extra, offersPush)).toMatchObject(expected);
  });
});
