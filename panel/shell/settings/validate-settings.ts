/**
 * Validation of the build settings: a flat record of named values (strings from the mode
 * files, or anything a caller passes) becomes the frozen settings object, or one error
 * listing every broken key.
 */

export type RawSettings = Readonly<Record<string, unknown>>;

export type AppEnv = 'development' | 'production';
export type RouterMode = 'browser' | 'hash';

/** The value of `PLATFORM` (and of `platform.kind`) inside the desktop host. */
export const DESKTOP_PLATFORM = 'desktop';

export interface PushSettings {
  apiKey: string;
  authDomain: string;
  projectId: string;
  storageBucket: string;
  messagingSenderId: string;
  appId: string;
  vapidKey: string;
}

export interface SupportChatSettings {
  propertyId: string;
  widgetId: string;
}

export interface DemoAccount {
  email: string;
  password: string;
}

export interface FeatureFlags {
  webPush: boolean;
  googleSignIn: boolean;
  supportChat: boolean;
  tour: boolean;
  urlAutoLogin: boolean;
  devKit: boolean;
}

export interface Settings {
  apiUrl: string;
  omrApiUrl: string;
  omrSocketUrl: string;
  appEnv: AppEnv;
  version: string;
  routerMode: RouterMode;
  push: PushSettings | null;
  videoApiKey: string | null;
  supportChat: SupportChatSettings | null;
  demo: DemoAccount | null;
  unreadsPollMs: number;
  publicSiteUrl: string;
  parentPortalUrl: string;
  flags: FeatureFlags;
}

export interface HelpVideoSettings {
  enabled: boolean;
  baseUrl: string | null;
}

export interface SettingsIssue {
  key: string;
  message: string;
}

export const DEFAULT_PUBLIC_SITE_URL = 'https://www.kelvora.com.tr';
export const DEFAULT_PARENT_PORTAL_URL = 'https://veli.kelvora.com.tr';
export const DEFAULT_UNREADS_POLL_MS = 60000;

const MESSAGES = {
  required: 'zorunlu değer eksik',
  httpUrl: 'geçerli bir http(s) adresi olmalı',
  bareOrigin: 'yalın origin olmalı; yol, sorgu ya da çapa içeremez',
  appEnv: "'development' ya da 'production' olmalı",
  routerMode: "'browser' ya da 'hash' olmalı",
  platform: `'web' ya da '${DESKTOP_PLATFORM}' olmalı`,
  switch: "'true' ya da 'false' olmalı",
  pollMs: 'sıfır ya da pozitif tam sayı olmalı',
  helpVideos: "geçerli bir http(s) adresi ya da 'off' olmalı",
  text: 'metin olmalı',
} as const;

export class SettingsError extends Error {
  readonly issues: readonly SettingsIssue[];

  constructor(issues: readonly SettingsIssue[]) {
    super(formatSettingsError(issues));
    this.name = 'SettingsError';
    this.issues = issues;
  }
}

export function formatSettingsError(issues: readonly SettingsIssue[]): string {
  const lines = [...new Set(issues.map((issue) => `- ${issue.key}: ${issue.message}`))];
  return [
    'Ortam yapılandırması geçersiz (src/config/env):',
    ...lines,
    'Değerler derlemenin kip dosyalarından (.env.desktop, .env.localhost, .env.test) ya da derleme ortamından gelir; ' +
      'anahtar adları örnek ayar dosyasında (.env.example) listelenir.',
  ].join('\n');
}

/** Strings are trimmed and the empty string counts as missing; other values stay as they are. */
function normalise(value: unknown): unknown {
  if (typeof value !== 'string') return value;
  const trimmed = value.trim();
  return trimmed === '' ? undefined : trimmed;
}

function parseHttpUrl(value: unknown): URL | null {
  if (typeof value !== 'string') return null;
  try {
    const url = new URL(value);
    return url.protocol === 'http:' || url.protocol === 'https:' ? url : null;
  } catch {
    return null;
  }
}

const withoutTrailingSlash = (text: string) => text.replace(/\/+$/, '');

class Reader {
  readonly issues: SettingsIssue[] = [];
  constructor(private readonly raw: RawSettings) {}

  value(key: string): unknown {
    return normalise(this.raw[key]);
  }

  fail(key: string, message: string): undefined {
    this.issues.push({ key, message });
    return undefined;
  }

  serviceUrl(key: string): string {
    const value = this.value(key);
    if (value === undefined) return this.fail(key, MESSAGES.required) ?? '';
    const url = parseHttpUrl(value);
    if (!url) return this.fail(key, MESSAGES.httpUrl) ?? '';
    return withoutTrailingSlash(value as string);
  }

  socketOrigin(key: string): string {
    const value = this.value(key);
    if (value === undefined) return this.fail(key, MESSAGES.required) ?? '';
    const url = parseHttpUrl(value);
    if (!url) return this.fail(key, MESSAGES.httpUrl) ?? '';
    // The URL parser drops an empty "?" or "#", so the raw text is checked as well.
    const text = value as string;
    const afterAuthority = text.replace(/^[a-z]+:\/\/[^/?#]*/i, '');
    if (
      (url.pathname !== '/' && url.pathname !== '') ||
      url.search ||
      url.hash ||
      /[?#]/.test(afterAuthority)
    ) {
      return this.fail(key, MESSAGES.bareOrigin) ?? '';
    }
    return url.origin;
  }

  optionalUrl(key: string, fallback: string): string {
    const value = this.value(key);
    if (value === undefined) return fallback;
    if (!parseHttpUrl(value)) return this.fail(key, MESSAGES.httpUrl) ?? fallback;
    return withoutTrailingSlash(value as string);
  }

  choice<T extends string>(key: string, allowed: readonly T[], message: string, fallback: T): T {
    const value = this.value(key);
    if (value === undefined) return fallback;
    if (typeof value === 'string' && (allowed as readonly string[]).includes(value)) return value as T;
    return this.fail(key, message) ?? fallback;
  }

  text(key: string): string | undefined {
    const value = this.value(key);
    if (value === undefined) return undefined;
    if (typeof value !== 'string') return this.fail(key, MESSAGES.text);
    return value;
  }

  switch(key: string, fallback: boolean): boolean {
    const value = this.value(key);
    if (value === undefined) return fallback;
    if (typeof value === 'boolean') return value;
    if (typeof value === 'string') {
      const word = value.toLowerCase();
      if (word === 'true' || word === '1') return true;
      if (word === 'false' || word === '0') return false;
    }
    return this.fail(key, MESSAGES.switch) ?? fallback;
  }

  wholeNumber(key: string, fallback: number): number {
    const value = this.value(key);
    if (value === undefined) return fallback;
    const number = typeof value === 'number' ? value : typeof value === 'string' ? Number(value) : Number.NaN;
    if (!Number.isInteger(number) || number < 0) return this.fail(key, MESSAGES.pollMs) ?? fallback;
    return number;
  }

  helpVideos(key: string): HelpVideoSettings {
    const value = this.value(key);
    if (value === undefined) return { enabled: true, baseUrl: null };
    if (typeof value === 'string' && value.toLowerCase() === 'off') return { enabled: false, baseUrl: null };
    if (!parseHttpUrl(value)) {
      this.fail(key, MESSAGES.helpVideos);
      return { enabled: true, baseUrl: null };
    }
    return { enabled: true, baseUrl: withoutTrailingSlash(value as string) };
  }
}

const PUSH_KEYS = [
  ['PUSH_API_KEY', 'apiKey'],
  ['PUSH_AUTH_DOMAIN', 'authDomain'],
  ['PUSH_PROJECT_ID', 'projectId'],
  ['PUSH_STORAGE_BUCKET', 'storageBucket'],
  ['PUSH_MESSAGING_SENDER_ID', 'messagingSenderId'],
  ['PUSH_APP_ID', 'appId'],
] as const;

export interface ValidatedSettings {
  settings: Settings;
  helpVideos: HelpVideoSettings;
  /** Texts for the console: settings that are valid but switch a feature off. */
  warnings: string[];
}

export interface ValidateOptions {
  /** Whether this is a production build (decides the default of `APP_ENV`). */
  production: boolean;
}

/** Validates every key and returns the frozen settings, or throws one `SettingsError` naming every broken key. */
export function validateSettings(raw: RawSettings, { production }: ValidateOptions): ValidatedSettings {
  const read = new Reader(raw);
  const warnings: string[] = [];

  const apiUrl = read.serviceUrl('API_URL');
  const omrApiUrl = read.serviceUrl('OMR_API_URL');
  const omrSocketUrl = read.socketOrigin('OMR_SOCKET_URL');
  const appEnv = read.choice<AppEnv>(
    'APP_ENV',
    ['development', 'production'],
    MESSAGES.appEnv,
    production ? 'production' : 'development',
  );
  const version = read.text('APP_VERSION') ?? '';
  const routerMode = read.choice<RouterMode>(
    'ROUTER_MODE',
    ['browser', 'hash'],
    MESSAGES.routerMode,
    'browser',
  );
  // Only checked: the running platform is detected, never configured.
  read.choice('PLATFORM', ['web', DESKTOP_PLATFORM], MESSAGES.platform, 'web');

  const pushValues = PUSH_KEYS.map(([key]) => read.text(key));
  const vapidKey = read.text('PUSH_VAPID_KEY') ?? '';
  let push: PushSettings | null = null;
  if (pushValues.every((value) => value !== undefined)) {
    const entries = PUSH_KEYS.map(([, field], index) => [field, pushValues[index] as string]);
    push = Object.freeze({ ...Object.fromEntries(entries), vapidKey }) as PushSettings;
  } else if (pushValues.some((value) => value !== undefined)) {
    const missing = PUSH_KEYS.filter((_, index) => pushValues[index] === undefined).map(([key]) => key);
    warnings.push(`settings: push ayarları eksik (${missing.join(', ')}); push özellikleri kapalı.`);
  }

  const videoApiKey = read.text('VIDEO_API_KEY') ?? null;
  const propertyId = read.text('SUPPORT_CHAT_PROPERTY_ID');
  const widgetId = read.text('SUPPORT_CHAT_WIDGET_ID');
  const supportChat = propertyId && widgetId ? Object.freeze({ propertyId, widgetId }) : null;
  const email = read.text('DEMO_EMAIL');
  const password = read.text('DEMO_PASSWORD');
  const demo = email && password ? Object.freeze({ email, password }) : null;

  const flags: FeatureFlags = Object.freeze({
    webPush: read.switch('FEATURE_WEB_PUSH', true),
    googleSignIn: read.switch('FEATURE_GOOGLE_SIGN_IN', true),
    supportChat: read.switch('FEATURE_SUPPORT_CHAT', true),
    tour: read.switch('FEATURE_TOUR', true),
    urlAutoLogin: read.switch('FEATURE_URL_AUTO_LOGIN', true),
    devKit: read.switch('FEATURE_DEV_KIT', false),
  });

  const unreadsPollMs = read.wholeNumber('UNREADS_POLL_MS', DEFAULT_UNREADS_POLL_MS);
  const publicSiteUrl = read.optionalUrl('PUBLIC_SITE_URL', DEFAULT_PUBLIC_SITE_URL);
  const parentPortalUrl = read.optionalUrl('PARENT_PORTAL_URL', DEFAULT_PARENT_PORTAL_URL);
  const helpVideos = Object.freeze(read.helpVideos('HELP_VIDEOS_URL'));

  if (read.issues.length > 0) throw new SettingsError(read.issues);

  const settings: Settings = Object.freeze({
    apiUrl,
    omrApiUrl,
    omrSocketUrl,
    appEnv,
    version,
    routerMode,
    push,
    videoApiKey,
    supportChat,
    demo,
    unreadsPollMs,
    publicSiteUrl,
    parentPortalUrl,
    flags,
  });
  return { settings, helpVideos, warnings };
}
