import { afterEach, describe, expect, it, vi } from 'vitest';
import { isLocalAddress, toBlob } from './file-data';
import { openInternal, registerNavigator } from './internal-navigation';
import { CLIPBOARD_ERROR, writeTextInBrowser } from './web-clipboard';
import { downloadUrlInBrowser, saveFileInBrowser } from './web-files';

afterEach(() => {
  vi.restoreAllMocks();
  vi.useRealTimers();
});

function setClipboard(value: unknown) {
  Object.defineProperty(navigator, 'clipboard', { value, configurable: true });
}

function stubCopyCommand(result: boolean | 'throw') {
  const exec = vi.fn(() => {
    if (result === 'throw') throw new Error('copy refused');
    return result;
  });
  Object.defineProperty(document, 'execCommand', { value: exec, configurable: true, writable: true });
  return exec;
}

describe('clipboard in the browser', () => {
  it('uses the web clipboard when it works', async () => {
    const writeText = vi.fn(async () => {});
    setClipboard({ writeText });
    const exec = stubCopyCommand(true);
    await writeTextInBrowser('TR33 0006 1005');
    expect(writeText).toHaveBeenCalledWith('TR33 0006 1005');
    expect(exec).not.toHaveBeenCalled();
  });

  it.each([
    ['refuses', { writeText: async () => Promise.reject(new Error('no permission')) }],
    ['is missing', undefined],
  ])('falls back to a hidden text area when the web clipboard %s', async (_label, clipboard) => {
    setClipboard(clipboard);
    let copied = '';
    const exec = vi.fn(() => {
      const area = document.querySelector('textarea');
      copied = area?.value ?? '';
      expect(area?.readOnly).toBe(true);
      return true;
    });
    Object.defineProperty(document, 'execCommand', { value: exec, configurable: true, writable: true });
    await writeTextInBrowser('kopya');
    expect(copied).toBe('kopya');
    expect(document.querySelector('textarea')).toBeNull();
  });

  it.each([false, 'throw'] as const)(
    'rejects when every way fails (copy command gives %s)',
    async (result) => {
      setClipboard(undefined);
      stubCopyCommand(result);
      await expect(writeTextInBrowser('x')).rejects.toThrow(CLIPBOARD_ERROR);
      expect(document.querySelector('textarea')).toBeNull();
    },
  );
});

describe('files in the browser', () => {
  it.each([
    [{ data: 'metin' }, 'text/plain;charset=utf-8'],
    [{ data: 'a;b', mime: 'text/csv' }, 'text/csv'],
    [{ data: new Uint8Array([1, 2]) }, 'application/octet-stream'],
    [{ data: new Blob(['x'], { type: 'application/pdf' }) }, 'application/pdf'],
    [{ data: new Blob(['x'], { type: 'application/pdf' }), mime: 'application/zip' }, 'application/zip'],
  ])('wraps %j as a blob of type %s', (file, type) => {
    expect(toBlob(file).type).toBe(type);
  });

  it.each([
    ['kelvora://app/media/rapor.pdf', 'kelvora://app/index.html#/raporlar', true],
    ['kelvora://baska/media/rapor.pdf', 'kelvora://app/index.html', false],
    ['https://cdn.example.com/a.pdf', 'kelvora://app/index.html', false],
    ['blob:kelvora://app/5b1c', 'kelvora://app/index.html', true],
    ['data:text/plain,a', 'https://panel.example.com.tr/', true],
    ['https://panel.example.com.tr/a.pdf', 'https://panel.example.com.tr/#/x', true],
    ['https://panel.example.com.tr:8443/a.pdf', 'https://panel.example.com.tr/', false],
  ])("treats %s on the page %s as the page's own: %s", (address, page, local) => {
    expect(isLocalAddress(new URL(address), page)).toBe(local);
  });

  it('clicks a download anchor and revokes the address 40 s later', async () => {
    vi.useFakeTimers();
    const revoke = vi.spyOn(URL, 'revokeObjectURL').mockImplementation(() => {});
    vi.spyOn(URL, 'createObjectURL').mockReturnValue('blob:test/1');
    const clicked: Array<{ href: string; download: string; rel: string }> = [];
    vi.spyOn(HTMLAnchorElement.prototype, 'click').mockImplementation(function (this: HTMLAnchorElement) {
      clicked.push({ href: this.getAttribute('href') ?? '', download: this.download, rel: this.rel });
    });
    await saveFileInBrowser({ data: 'a', filename: 'Liste.csv' });
    expect(clicked).toEqual([{ href: 'blob:test/1', download: 'Liste.csv', rel: 'noopener' }]);
    vi.advanceTimersByTime(39999);
    expect(revoke).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1);
    expect(revoke).toHaveBeenCalledWith('blob:test/1');
  });

  it('downloads own addresses and hands foreign ones to the system', async () => {
    const clicked: string[] = [];
    vi.spyOn(HTMLAnchorElement.prototype, 'click').mockImplementation(function (this: HTMLAnchorElement) {
      clicked.push(`${this.href}|${this.download}`);
    });
    const external = vi.fn();
    await downloadUrlInBrowser('/media/a.pdf', 'a.pdf', external);
    await downloadUrlInBrowser('https://cdn.example.com/b.pdf', undefined, external);
    expect(clicked).toEqual([`${window.location.origin}/media/a.pdf|a.pdf`]);
    expect(external).toHaveBeenCalledWith('https://cdn.example.com/b.pdf');
  });
});

describe('openInternal', () => {
  it('holds the latest call made before the router exists', () => {
    openInternal('/finans');
    openInternal('/kayitlar');
    const navigate = vi.fn();
    const unregister = registerNavigator(navigate);
    expect(navigate.mock.calls).toEqual([['/kayitlar']]);
    openInternal('/ders-programi');
    expect(navigate).toHaveBeenLastCalledWith('/ders-programi');
    unregister();
    openInternal('/sonra');
    expect(navigate).toHaveBeenCalledTimes(2);
  });
});
