import { act } from 'react';
import { renderToStaticMarkup } from 'react-dom/server';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { boot, MISSING_ROOT_MESSAGE } from './boot';
import { SplashScreen } from './splash-screen';

vi.mock('../app/app-root', () => ({ AppRoot: () => <main data-testid="app">panel</main> }));

afterEach(() => {
  document.body.innerHTML = '';
  vi.restoreAllMocks();
});

function pageWithRoot() {
  document.body.innerHTML = '<div id="root"><div id="app-splash">Yükleniyor ...</div></div>';
  return document.getElementById('root') as HTMLElement;
}

describe('boot', () => {
  it('refuses a page without #root and leaves it as it is', async () => {
    document.body.innerHTML = '<div id="app-splash"></div>';
    await expect(boot(document, [])).rejects.toThrow(MISSING_ROOT_MESSAGE);
    expect(document.getElementById('app-splash')).not.toBeNull();
  });

  it('runs every start step in order, then renders the application', async () => {
    const root = pageWithRoot();
    const order: string[] = [];
    await act(async () => {
      await boot(document, [async () => void order.push('platform'), () => void order.push('session')]);
    });
    expect(order).toEqual(['platform', 'session']);
    expect(root.textContent).toBe('panel');
  });

  it('shows the error screen when a step fails, and "Tekrar Dene" runs the steps again', async () => {
    const root = pageWithRoot();
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    let attempts = 0;
    const steps = [
      async () => {
        attempts += 1;
        if (attempts < 3) throw new Error('Ortam yapılandırması geçersiz (src/config/env):');
      },
    ];
    await act(async () => {
      await boot(document, steps);
    });
    const screen = root.querySelector('[data-testid="fatal-error"]') as HTMLElement;
    expect(screen.getAttribute('role')).toBe('alert');
    expect(screen.querySelector('h1')?.textContent).toBe('Sistem Hatası');
    expect(screen.textContent).toContain('Bir şeyler yanlış gitti!Lütfen daha sonra tekrar deneyin');
    expect(error).toHaveBeenCalledWith(
      expect.objectContaining({ message: 'Ortam yapılandırması geçersiz (src/config/env):' }),
    );

    const retry = () =>
      act(async () => (screen.ownerDocument.querySelector('button') as HTMLButtonElement).click());
    await retry();
    expect(attempts).toBe(2);
    expect(root.querySelector('[data-testid="fatal-error"]')).not.toBeNull();
    await retry();
    expect(attempts).toBe(3);
    expect(root.textContent).toBe('panel');
  });
});

describe('start screen', () => {
  it('is drawn by the application exactly as the start page has it', () => {
    const html = readFileSync(join(process.cwd(), 'index.html'), 'utf8');
    const start = html.indexOf('<div id="app-splash"');
    const end = html.indexOf('</p>', start) + '</p>\n      </div>'.length;
    const normalise = (markup: string) =>
      markup
        .replace(/\s*\/>/g, '>')
        .replace(/>\s+</g, '><')
        .replace(/\s+/g, ' ')
        .trim();
    const splashOf = (markup: string) =>
      new DOMParser().parseFromString(markup, 'text/html').getElementById('app-splash')?.outerHTML;
    const fromPage = splashOf(normalise(html.slice(start, end)));
    const fromApp = splashOf(renderToStaticMarkup(<SplashScreen />));
    expect(fromPage).toBeDefined();
    expect(fromApp).toBe(fromPage);
  });
});
