import { afterEach, describe, expect, it, vi } from 'vitest';

const validSettings = {
  API_URL: 'https://api.example.com.tr/v1',
  OMR_API_URL: 'https://optik.example.com.tr/v1',
  OMR_SOCKET_URL: 'https://optik.example.com.tr',
  FEATURE_SUPPORT_CHAT: 'true',
  SUPPORT_CHAT_PROPERTY_ID: 'p',
  SUPPORT_CHAT_WIDGET_ID: 'w',
};

async function freshPlatform(settings: Record<string, string>) {
  vi.resetModules();
  for (const [key, value] of Object.entries(settings)) vi.stubEnv(key, value);
  return (await import('./platform')).platform;
}

afterEach(() => {
  vi.unstubAllEnvs();
  vi.unstubAllGlobals();
});

describe('platform.init', () => {
  it('stays the browser variant without the host bridge', async () => {
    const platform = await freshPlatform(validSettings);
    expect(platform.features.supportChat).toBe(false);
    await platform.init();
    expect(platform.kind).toBe('web');
    expect(platform.features).toMatchObject({
      supportChat: true,
      tour: true,
      fileDrop: true,
      webPush: false,
    });
  });

  it('switches to the desktop variant when the host bridge exists', async () => {
    const invoke = vi.fn(async () => true);
    vi.stubGlobal('__KELVORA_HOST__', { invoke });
    const platform = await freshPlatform(validSettings);
    await platform.init();
    expect(platform.kind).toBe('desktop');
    expect(platform.features.supportChat).toBe(false);
    await platform.saveFile({ data: 'x', filename: 'a.txt' });
    expect(invoke).toHaveBeenCalledWith('save_file', expect.any(Uint8Array), {
      headers: { 'x-file-name': 'a.txt' },
    });
  });

  it('ignores a bridge object without invoke', async () => {
    vi.stubGlobal('__KELVORA_HOST__', { invoke: 'not a function' });
    const platform = await freshPlatform(validSettings);
    await platform.init();
    expect(platform.kind).toBe('web');
  });

  it('fails with the settings error and can be retried', async () => {
    const platform = await freshPlatform({ ...validSettings, API_URL: '' });
    await expect(platform.init()).rejects.toThrow('- API_URL: zorunlu değer eksik');
    await expect(platform.init()).rejects.toThrow('Ortam yapılandırması geçersiz');
  });
});
