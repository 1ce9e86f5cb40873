// @vitest-environment-options {"settings": {"enableJavaScriptEvaluation": true}}
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { HostBridge } from './bridge';
import { applyDesktop } from './desktop';
import { NO_FEATURES } from './features';
import { PRINT_ROOT_ID, PRINT_STYLE_ID } from './print-session';
import type { Platform } from './types';

type Call = { command: string; payload: unknown; options?: { headers?: Record<string, string> } };

function fakeBridge(answer: (call: Call) => unknown = () => true) {
  const calls: Call[] = [];
  const bridge: HostBridge = {
    invoke: (async (command: string, payload?: unknown, options?: Call['options']) => {
      const call = { command, payload, options };
      calls.push(call);
      return answer(call);
    }) as HostBridge['invoke'],
  };
  return { bridge, calls };
}

function desktopPlatform(answer?: (call: Call) => unknown) {
  const { bridge, calls } = fakeBridge(answer);
  const platform = {
    kind: 'web',
    features: {
      ...NO_FEATURES,
      webPush: true,
      googleSignIn: true,
      supportChat: true,
      tour: true,
      fileDrop: true,
    },
  } as unknown as Platform;
  applyDesktop(platform, bridge);
  return { platform, calls };
}

const decode = (payload: unknown) => new TextDecoder().decode(payload as Uint8Array);

describe('desktop adapter', () => {
  beforeEach(() => vi.spyOn(console, 'warn').mockImplementation(() => {}));
  afterEach(() => {
    vi.useRealTimers();
    vi.restoreAllMocks();
  });

  it('switches the kind and turns the web-only features off', () => {
    const { platform } = desktopPlatform();
    expect(platform.kind).toBe('desktop');
    expect(platform.features).toEqual({
      webPush: false,
      googleSignIn: false,
      supportChat: false,
      tour: true,
      fileDrop: true,
    });
  });

  describe('saveFile', () => {
    it.each([
      ['Öğrenci listesi 2025 (şube A).xlsx', '%C3%96%C4%9Frenci%20listesi%202025%20(%C5%9Fube%20A).xlsx'],
      ['', 'dosya'],
      [undefined, 'dosya'],
      ['a/b:c?.pdf', 'a%2Fb%3Ac%3F.pdf'],
    ])('sends %j as the x-file-name %j', async (filename, header) => {
      const { platform, calls } = desktopPlatform();
      await platform.saveFile({ data: 'içerik', filename, mime: 'text/plain' });
      expect(calls).toHaveLength(1);
      expect(calls[0].command).toBe('save_file');
      expect(calls[0].options).toEqual({ headers: { 'x-file-name': header } });
      expect(decodeURIComponent(header)).toBe(filename || 'dosya');
    });

    it('sends text as UTF-8, blobs and byte arrays unchanged', async () => {
      const { platform, calls } = desktopPlatform();
      await platform.saveFile({ data: 'ğüşiöç ₺', filename: 'a.txt' });
      await platform.saveFile({ data: new Blob([new Uint8Array([0, 255, 10])]), filename: 'b.bin' });
      const view = new Uint8Array([9, 8, 7, 6]).subarray(1, 3);
      await platform.saveFile({ data: view, filename: 'c.bin' });
      expect(decode(calls[0].payload)).toBe('ğüşiöç ₺');
      expect([...(calls[1].payload as Uint8Array)]).toEqual([0, 255, 10]);
      expect([...(calls[2].payload as Uint8Array)]).toEqual([8, 7]);
    });

    it('rejects with the host text', async () => {
      const { platform } = desktopPlatform(() => {
        throw 'Dosya yazılamadı: Permission denied';
      });
      await expect(platform.saveFile({ data: 'x', filename: 'a.txt' })).rejects.toThrow(
        'Dosya yazılamadı: Permission denied',
      );
    });
  });

  describe('downloadUrl', () => {
    it.each([
      ['/media/raporlar/%C3%B6zet%20rapor.pdf', undefined, 'özet rapor.pdf'],
      ['/media/raporlar/%E0%A4%A.pdf', undefined, '%E0%A4%A.pdf'],
      ['/', undefined, 'dosya'],
      ['data:text/plain,merhaba', undefined, 'dosya'],
      ['/media/a.pdf', 'Makbuz.pdf', 'Makbuz.pdf'],
    ])('fetches %s and saves it as %j → %s', async (address, filename, saved) => {
      vi.spyOn(globalThis, 'fetch').mockResolvedValue(new Response('gövde'));
      const { platform, calls } = desktopPlatform();
      await platform.downloadUrl(address, filename);
      expect(calls.map((call) => call.command)).toEqual(['save_file']);
      expect(decodeURIComponent(calls[0].options?.headers?.['x-file-name'] ?? '')).toBe(saved);
      expect(decode(calls[0].payload)).toBe('gövde');
    });

    it('rejects when the fetch fails and hands other origins to the system browser', async () => {
      vi.spyOn(globalThis, 'fetch').mockResolvedValue(new Response('yok', { status: 404 }));
      const { platform, calls } = desktopPlatform();
      await expect(platform.downloadUrl('/media/a.pdf')).rejects.toThrow('Dosya indirilemedi.');
      await platform.downloadUrl('https://cdn.example.com/a.pdf', 'a.pdf');
      expect(calls.map((call) => [call.command, call.payload])).toEqual([
        ['plugin:opener|open_url', { url: 'https://cdn.example.com/a.pdf' }],
      ]);
    });
  });

  it('opens addresses through the host and only logs a refusal', async () => {
    const { platform, calls } = desktopPlatform((call) => {
      if (call.command === 'plugin:opener|open_url') throw 'izin yok';
    });
    platform.openExternal('tel:+905551112233');
    platform.openExternal('ftp://example.com');
    await Promise.resolve();
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(calls).toEqual([
      { command: 'plugin:opener|open_url', payload: { url: 'tel:+905551112233' }, options: undefined },
    ]);
    expect(console.warn).toHaveBeenCalledWith('platform.openExternal: bağlantı açılamadı.');
  });

  it('copies through the host and falls back to the browser', async () => {
    const writeText = vi.fn(async () => {});
    Object.defineProperty(navigator, 'clipboard', { value: { writeText }, configurable: true });
    const ok = desktopPlatform(() => undefined);
    await ok.platform.clipboard.writeText('IBAN TR00');
    expect(ok.calls[0]).toMatchObject({
      command: 'plugin:clipboard-manager|write_text',
      payload: { text: 'IBAN TR00' },
    });
    expect(writeText).not.toHaveBeenCalled();

    const refused = desktopPlatform(() => {
      throw 'izin yok';
    });
    await refused.platform.clipboard.writeText('yedek');
    expect(writeText).toHaveBeenCalledWith('yedek');
  });

  it('refuses Google sign-in and keeps notifications inert', async () => {
    const { platform } = desktopPlatform();
    await expect(platform.auth.signInWithGoogle()).rejects.toMatchObject({
      name: 'GoogleSignInError',
      code: 'unavailable',
      message:
        'Google ile giriş masaüstü uygulamasında kullanılamıyor. Lütfen e-posta ve şifrenizle giriş yapın.',
    });
    await expect(platform.notifications.isSupported()).resolves.toBe(false);
    await expect(platform.notifications.registerToken()).resolves.toBeNull();
    expect(typeof platform.notifications.onMessage(() => {})).toBe('function');
  });

  describe('printing', () => {
    beforeEach(() => {
      // The test window has no print operation of its own; each test spies on this one.
      if (typeof window.print !== 'function') {
        Object.defineProperty(window, 'print', { value: () => {}, writable: true, configurable: true });
      }
    });

    it('prints sanitised HTML inside the print root without running its scripts or handlers', async () => {
      const { platform } = desktopPlatform();
      const win = window as unknown as Record<string, unknown>;
      // The environment does run scripts and handlers: prove it first, so the check below means something.
      const probe = document.createElement('div');
      probe.setAttribute('onclick', 'window.probeRan = true');
      document.body.appendChild(probe);
      probe.click();
      probe.remove();
      expect(win.probeRan).toBe(true);

      let seen: { root: HTMLElement | null; style: string; title: string } | null = null;
      vi.spyOn(window, 'print').mockImplementation(() => {
        const root = document.getElementById(PRINT_ROOT_ID);
        seen = {
          root,
          style: document.getElementById(PRINT_STYLE_ID)?.textContent ?? '',
          title: document.title,
        };
      });
      document.title = 'Kelvora';
      // The sanitiser loads with the first printout; have it loaded before the clock stops.
      await import('./sanitize-print-html');
      // The test window loads no images or style sheets, so printing waits out its loading cap.
      vi.useFakeTimers();
      const printing = platform.printHtml(
        `<html><head><style>.t{color:red}</style><link rel="stylesheet" href="/x.css"><meta http-equiv="refresh" content="0;url=https://evil.example">
          <script>window.scriptRan = true</script></head>
          <body class="fatura" style="margin:0"><h1 class="t" onclick="window.handlerRan = true">Fatura</h1>
          <img src="x" onerror="window.handlerRan = true"><a href=" JavaScript:window.linkRan=true">bağlantı</a>
          <iframe srcdoc="x"></iframe><svg><script>window.scriptRan = true</script></svg></body></html>`,
        { documentTitle: 'Fatura 42', pageStyle: '@page { size: A4; }' },
      );
      await vi.advanceTimersByTimeAsync(9999);
      expect(seen).toBeNull();
      await vi.advanceTimersByTimeAsync(1);
      await printing;
      vi.useRealTimers();

      expect(seen).not.toBeNull();
      const { root, style, title } = seen as unknown as { root: HTMLElement; style: string; title: string };
      expect(title).toBe('Fatura 42');
      expect(style).toContain(`#${PRINT_ROOT_ID} { display: none; }`);
      expect(style.endsWith('\n@page { size: A4; }')).toBe(true);
      const shadow = root.shadowRoot as ShadowRoot;
      const body = shadow.querySelector('[data-print-body]') as HTMLElement;
      expect(body.getAttribute('class')).toBe('fatura');
      expect(body.getAttribute('style')).toBe('margin:0');
      expect(shadow.querySelector('style')?.textContent).toBe('.t{color:red}');
      expect(shadow.querySelector('link[rel="stylesheet"]')).not.toBeNull();
      expect(shadow.querySelectorAll('script, iframe, meta').length).toBe(0);
      expect(shadow.querySelector('h1')?.textContent).toBe('Fatura');

      const all = Array.from(shadow.querySelectorAll('*'));
      expect(
        all.flatMap((element) => element.getAttributeNames()).filter((name) => name.startsWith('on')),
      ).toEqual([]);
      (shadow.querySelector('h1') as HTMLElement).click();
      expect(shadow.querySelector('a')?.getAttribute('href')).toBeNull();
      expect([win.scriptRan, win.handlerRan, win.linkRan]).toEqual([undefined, undefined, undefined]);

      window.dispatchEvent(new Event('afterprint'));
      expect(document.getElementById(PRINT_ROOT_ID)).toBeNull();
      expect(document.getElementById(PRINT_STYLE_ID)).toBeNull();
      expect(document.title).toBe('Kelvora');
    });

    it('ends an open session before a new one and when printing throws', async () => {
      const { platform } = desktopPlatform();
      vi.spyOn(window, 'print')
        .mockImplementationOnce(() => {})
        .mockImplementationOnce(() => {
          expect(document.querySelectorAll(`#${PRINT_ROOT_ID}`).length).toBe(1);
          throw new Error('yazıcı yok');
        });
      await platform.printHtml('<p>bir</p>');
      await expect(platform.printHtml('<p>iki</p>')).rejects.toThrow('yazıcı yok');
      expect(document.getElementById(PRINT_ROOT_ID)).toBeNull();
      expect(document.getElementById(PRINT_STYLE_ID)).toBeNull();
    });

    it('prints a copy of an element with its canvas pixels through the print root', () => {
      const { platform } = desktopPlatform();
      const element = document.createElement('section');
      element.innerHTML = '<h2>Karne</h2>';
      element.appendChild(document.createElement('canvas'));
      document.body.appendChild(element);
      let printed = '';
      vi.spyOn(window, 'print').mockImplementation(() => {
        printed = document.getElementById(PRINT_ROOT_ID)?.innerHTML ?? '';
      });
      const print = platform.usePrint({ contentRef: { current: element }, documentTitle: 'Karne' });
      print();
      expect(printed).toContain('<h2>Karne</h2>');
      expect(printed).toContain('<canvas');
      platform.usePrint({ contentRef: { current: null } })();
      expect(window.print).toHaveBeenCalledTimes(1);
      element.remove();
      window.dispatchEvent(new Event('afterprint'));
    });
  });
});
