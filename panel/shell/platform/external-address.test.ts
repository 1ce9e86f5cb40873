import { afterEach, describe, expect, it, vi } from 'vitest';
import { classifyExternal } from './external-address';
import { openExternalInBrowser } from './web-open-external';

const page = 'kelvora://app/index.html#/finans';

describe('classifyExternal', () => {
  it.each([
    ['https://www.example.com.tr/a?b=1', { kind: 'browser', url: 'https://www.example.com.tr/a?b=1' }],
    ['HTTP://Example.com', { kind: 'browser', url: 'http://example.com/' }],
    ['//cdn.example.com/x', { kind: 'browser', url: 'https://cdn.example.com/x' }],
    ['tel:+905551112233', { kind: 'handoff', url: 'tel:+905551112233' }],
    ['mailto:veli@example.com', { kind: 'handoff', url: 'mailto:veli@example.com' }],
    ['sms:+905551112233', { kind: 'handoff', url: 'sms:+905551112233' }],
  ])('%s opens as %j', (address, expected) => {
    const base = address.startsWith('//') ? 'https://panel.example.com.tr/' : page;
    expect(classifyExternal(address, base)).toEqual(expected);
  });

  it.each([
    [
      '/finans/odemeler',
      'göreli yol açılmaz (hash kipinde sunucu yoluna gider); uygulama içi yol için platform.openInternal kullanın.',
    ],
    [
      'finans',
      'göreli yol açılmaz (hash kipinde sunucu yoluna gider); uygulama içi yol için platform.openInternal kullanın.',
    ],
    [
      '#/finans',
      'göreli yol açılmaz (hash kipinde sunucu yoluna gider); uygulama içi yol için platform.openInternal kullanın.',
    ],
    ['ftp://files.example.com/a.txt', "'ftp:' şeması desteklenmiyor."],
    ['javascript:alert(1)', "'javascript:' şeması desteklenmiyor."],
    ['file:///etc/passwd', "'file:' şeması desteklenmiyor."],
    ['http://[::1', 'geçersiz adres yok sayıldı.'],
  ])('refuses %s', (address, warning) => {
    expect(classifyExternal(address, page)).toEqual({ kind: 'refused', warning });
  });
});

describe('openExternal in the browser', () => {
  afterEach(() => vi.restoreAllMocks());

  it('opens web addresses in a new context without an opener and hands the rest to the system', () => {
    const open = vi.spyOn(window, 'open').mockReturnValue(null);
    const assign = vi.spyOn(window.location, 'assign').mockImplementation(() => {});
    openExternalInBrowser('https://example.com/a');
    openExternalInBrowser('tel:+905551112233');
    expect(open).toHaveBeenCalledWith('https://example.com/a', '_blank', 'noopener,noreferrer');
    expect(assign).toHaveBeenCalledWith('tel:+905551112233');
  });

  it('only logs a relative path or an unsupported scheme', () => {
    const open = vi.spyOn(window, 'open').mockReturnValue(null);
    const assign = vi.spyOn(window.location, 'assign').mockImplementation(() => {});
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    openExternalInBrowser('/dosyalar/a.pdf');
    openExternalInBrowser('ftp://example.com/a');
    expect(open).not.toHaveBeenCalled();
    expect(assign).not.toHaveBeenCalled();
    expect(warn.mock.calls.map((call) => call[0])).toEqual([
      'platform.openExternal: göreli yol açılmaz (hash kipinde sunucu yoluna gider); uygulama içi yol için platform.openInternal kullanın.',
      "platform.openExternal: 'ftp:' şeması desteklenmiyor.",
    ]);
  });
});
