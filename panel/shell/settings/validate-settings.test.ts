import { describe, expect, it, vi } from 'vitest';
import { SettingsError, validateSettings, type RawSettings } from './validate-settings';

const base: RawSettings = {
  API_URL: 'https://api.example.com.tr/v1',
  OMR_API_URL: 'https://optik.example.com.tr/v1',
  OMR_SOCKET_URL: 'https://optik.example.com.tr',
};

const valid = (extra: RawSettings = {}, production = true) =>
  validateSettings({ ...base, ...extra }, { production });

function issuesOf(extra: RawSettings): string[] {
  try {
    valid(extra);
  } catch (error) {
    expect(error).toBeInstanceOf(SettingsError);
    return (error as SettingsError).message.split('\n').slice(1, -1);
  }
  throw new Error('the settings were accepted');
}

describe('validateSettings', () => {
  it('applies every default to the three required addresses', () => {
    const { settings, helpVideos } = valid();
    expect(settings).toEqual({
      apiUrl: 'https://api.example.com.tr/v1',
      omrApiUrl: 'https://optik.example.com.tr/v1',
      omrSocketUrl: 'https://optik.example.com.tr',
      appEnv: 'production',
      version: '',
      routerMode: 'browser',
      push: null,
      videoApiKey: null,
      supportChat: null,
      demo: null,
      unreadsPollMs: 60000,
      publicSiteUrl: 'https://www.kelvora.com.tr',
      parentPortalUrl: 'https://veli.kelvora.com.tr',
      flags: {
        webPush: true,
        googleSignIn: true,
        supportChat: true,
        tour: true,
        urlAutoLogin: true,
        devKit: false,
      },
    });
    expect(helpVideos).toEqual({ enabled: true, baseUrl: null });
    expect(Object.isFrozen(settings)).toBe(true);
    expect(Object.isFrozen(settings.flags)).toBe(true);
    expect(valid({}, false).settings.appEnv).toBe('development');
  });

  it('normalises addresses and trims values', () => {
    const { settings } = valid({
      API_URL: '  https://api.example.com.tr/v1/  ',
      OMR_SOCKET_URL: 'https://optik.example.com.tr:8444/',
      PUBLIC_SITE_URL: 'http://site.example.com.tr/',
      APP_VERSION: ' v2.0.3 ',
      ROUTER_MODE: 'hash',
      APP_ENV: '',
    });
    expect(settings.apiUrl).toBe('https://api.example.com.tr/v1');
    expect(settings.omrSocketUrl).toBe('https://optik.example.com.tr:8444');
    expect(settings.publicSiteUrl).toBe('http://site.example.com.tr');
    expect(settings.version).toBe('v2.0.3');
    expect(settings.routerMode).toBe('hash');
    expect(settings.appEnv).toBe('production');
  });

  it.each([
    [{ API_URL: undefined }, '- API_URL: zorunlu değer eksik'],
    [{ API_URL: '   ' }, '- API_URL: zorunlu değer eksik'],
    [{ API_URL: 'ftp://api.example.com.tr' }, '- API_URL: geçerli bir http(s) adresi olmalı'],
    [{ API_URL: 'api.example.com.tr/v1' }, '- API_URL: geçerli bir http(s) adresi olmalı'],
    [{ API_URL: 42 }, '- API_URL: geçerli bir http(s) adresi olmalı'],
    [{ OMR_API_URL: undefined }, '- OMR_API_URL: zorunlu değer eksik'],
    [{ OMR_SOCKET_URL: undefined }, '- OMR_SOCKET_URL: zorunlu değer eksik'],
    [{ OMR_SOCKET_URL: 'wss://optik.example.com.tr' }, '- OMR_SOCKET_URL: geçerli bir http(s) adresi olmalı'],
    [
      { OMR_SOCKET_URL: 'https://optik.example.com.tr/socket' },
      '- OMR_SOCKET_URL: yalın origin olmalı; yol, sorgu ya da çapa içeremez',
    ],
    [
      { OMR_SOCKET_URL: 'https://optik.example.com.tr/?a=1' },
      '- OMR_SOCKET_URL: yalın origin olmalı; yol, sorgu ya da çapa içeremez',
    ],
    [
      { OMR_SOCKET_URL: 'https://optik.example.com.tr#x' },
      '- OMR_SOCKET_URL: yalın origin olmalı; yol, sorgu ya da çapa içeremez',
    ],
    [
      { OMR_SOCKET_URL: 'https://optik.example.com.tr?' },
      '- OMR_SOCKET_URL: yalın origin olmalı; yol, sorgu ya da çapa içeremez',
    ],
    [{ APP_ENV: 'staging' }, "- APP_ENV: 'development' ya da 'production' olmalı"],
    [{ ROUTER_MODE: 'memory' }, "- ROUTER_MODE: 'browser' ya da 'hash' olmalı"],
    [{ PLATFORM: 'mobile' }, "- PLATFORM: 'web' ya da 'desktop' olmalı"],
    [{ FEATURE_TOUR: 'yes' }, "- FEATURE_TOUR: 'true' ya da 'false' olmalı"],
    [{ FEATURE_DEV_KIT: 2 }, "- FEATURE_DEV_KIT: 'true' ya da 'false' olmalı"],
    [{ UNREADS_POLL_MS: '-1' }, '- UNREADS_POLL_MS: sıfır ya da pozitif tam sayı olmalı'],
    [{ UNREADS_POLL_MS: '1500.5' }, '- UNREADS_POLL_MS: sıfır ya da pozitif tam sayı olmalı'],
    [{ UNREADS_POLL_MS: 'sık' }, '- UNREADS_POLL_MS: sıfır ya da pozitif tam sayı olmalı'],
    [{ PUBLIC_SITE_URL: 'site' }, '- PUBLIC_SITE_URL: geçerli bir http(s) adresi olmalı'],
    [
      { PARENT_PORTAL_URL: 'mailto:veli@example.com' },
      '- PARENT_PORTAL_URL: geçerli bir http(s) adresi olmalı',
    ],
    [{ HELP_VIDEOS_URL: 'kapalı' }, "- HELP_VIDEOS_URL: geçerli bir http(s) adresi ya da 'off' olmalı"],
    [{ APP_VERSION: 203 }, '- APP_VERSION: metin olmalı'],
  ])('refuses %j', (extra, line) => {
    expect(issuesOf(extra)).toEqual([line]);
  });

  it('lists every broken key once, between the heading and the closing line', () => {
    let message = '';
    try {
      validateSettings(
        { OMR_SOCKET_URL: 'https://x.example/p', FEATURE_TOUR: 'evet', UNREADS_POLL_MS: -5 },
        { production: true },
      );
    } catch (error) {
      message = (error as Error).message;
    }
    const lines = message.split('\n');
    expect(lines[0]).toBe('Ortam yapılandırması geçersiz (src/config/env):');
    expect(lines.slice(1, -1)).toEqual([
      '- API_URL: zorunlu değer eksik',
      '- OMR_API_URL: zorunlu değer eksik',
      '- OMR_SOCKET_URL: yalın origin olmalı; yol, sorgu ya da çapa içeremez',
      "- FEATURE_TOUR: 'true' ya da 'false' olmalı",
      '- UNREADS_POLL_MS: sıfır ya da pozitif tam sayı olmalı',
    ]);
    expect(lines.at(-1)).toMatch(
      /kip dosyalarından .* ya da derleme ortamından gelir; .*örnek ayar dosyasında/,
    );
  });

  it.each([
    ['TRUE', true],
    ['True', true],
    ['1', true],
    [true, true],
    ['false', false],
    ['FALSE', false],
    ['0', false],
    [false, false],
    ['', true],
  ])('reads the switch %j as %s', (value, expected) => {
    expect(valid({ FEATURE_TOUR: value }).settings.flags.tour).toBe(expected);
  });

  it.each([
    ['0', 0],
    ['15000', 15000],
    [30000, 30000],
    ['', 60000],
  ])('reads the poll interval %j as %d', (value, expected) => {
    expect(valid({ UNREADS_POLL_MS: value }).settings.unreadsPollMs).toBe(expected);
  });

  it.each([
    ['OFF', { enabled: false, baseUrl: null }],
    ['off', { enabled: false, baseUrl: null }],
    ['', { enabled: true, baseUrl: null }],
    [
      'https://videos.example.com.tr/yardim/',
      { enabled: true, baseUrl: 'https://videos.example.com.tr/yardim' },
    ],
  ])('reads the help-video setting %j', (value, expected) => {
    expect(valid({ HELP_VIDEOS_URL: value }).helpVideos).toEqual(expected);
  });

  it('keeps push settings only when all six are present, warning about a partial set', () => {
    const six = {
      PUSH_API_KEY: 'k',
      PUSH_AUTH_DOMAIN: 'd',
      PUSH_PROJECT_ID: 'p',
      PUSH_STORAGE_BUCKET: 'b',
      PUSH_MESSAGING_SENDER_ID: 's',
      PUSH_APP_ID: 'a',
    };
    expect(valid(six).settings.push).toEqual({
      apiKey: 'k',
      authDomain: 'd',
      projectId: 'p',
      storageBucket: 'b',
      messagingSenderId: 's',
      appId: 'a',
      vapidKey: '',
    });
    expect(valid({ ...six, PUSH_VAPID_KEY: 'v' }).settings.push?.vapidKey).toBe('v');

    const partial = valid({ PUSH_API_KEY: 'k', PUSH_APP_ID: ' ' });
    expect(partial.settings.push).toBeNull();
    expect(partial.warnings).toHaveLength(1);
    expect(partial.warnings[0]).toContain(
      'PUSH_AUTH_DOMAIN, PUSH_PROJECT_ID, PUSH_STORAGE_BUCKET, PUSH_MESSAGING_SENDER_ID, PUSH_APP_ID',
    );
    expect(valid().warnings).toEqual([]);
  });

  it('pairs the support-chat identifiers and the demo account', () => {
    expect(
      valid({ SUPPORT_CHAT_PROPERTY_ID: 'p1', SUPPORT_CHAT_WIDGET_ID: 'w1' }).settings.supportChat,
    ).toEqual({
      propertyId: 'p1',
      widgetId: 'w1',
    });
    expect(valid({ SUPPORT_CHAT_PROPERTY_ID: 'p1' }).settings.supportChat).toBeNull();
    expect(valid({ DEMO_EMAIL: 'demo@example.com', DEMO_PASSWORD: 'x' }).settings.demo).toEqual({
      email: 'demo@example.com',
      password: 'x',
    });
    expect(valid({ DEMO_EMAIL: 'demo@example.com' }).settings.demo).toBeNull();
    expect(valid({ VIDEO_API_KEY: 'k7m2q9x4v1z8' }).settings.videoApiKey).toBe('k7m2q9x4v1z8');
  });

  it('accepts the mode files shipped with the panel', async () => {
    const { readFileSync } = await import('node:fs');
    const { join } = await import('node:path');
    const parse = (name: string) =>
      Object.fromEntries(
        readFileSync(join(process.cwd(), name), 'utf8')
          .split('\n')
          .filter((line) => /^[A-Z_]+=/.test(line))
          .map((line) => [line.slice(0, line.indexOf('=')), line.slice(line.indexOf('=') + 1)]),
      );
    const warn = vi.spyOn(console, 'warn');
    const desktop = validateSettings(parse('.env.desktop'), { production: true });
    expect(desktop.settings).toMatchObject({
      appEnv: 'production',
      version: 'v2.0.3',
      routerMode: 'hash',
      push: null,
      supportChat: null,
      flags: {
        webPush: false,
        googleSignIn: false,
        supportChat: false,
        tour: true,
        urlAutoLogin: false,
        devKit: false,
      },
    });
    expect(desktop.settings.apiUrl).toMatch(/^https:\/\/.+\/v1$/);
    expect(validateSettings(parse('.env.localhost'), { production: false }).settings.apiUrl).toBe(
      'https://127.0.0.1:8443/v1',
    );
    expect(validateSettings(parse('.env.test'), { production: true }).settings.omrSocketUrl).toBe(
      'https://127.0.0.1:18444',
    );
    expect(warn).not.toHaveBeenCalled();
  });
});
