import { mkdtemp, readFile, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import type { Browser, BrowserContext, Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { launchBrowser } from './support/browser';
import {
  buildPanel,
  HOST_CONTENT_SECURITY_POLICY,
  startWebServer,
  type WebServer,
} from './support/web-server';

let workDir: string;
let browser: Browser;
let app: WebServer;
let broken: WebServer;

beforeAll(async () => {
  workDir = await mkdtemp(join(tmpdir(), 'kelvora-boot-'));
  const appDir = join(workDir, 'app');
  const brokenDir = join(workDir, 'broken');
  // One build at a time: vite refuses a second build of the same project running alongside.
  await buildPanel({ outDir: appDir });
  // A build whose settings are broken in two ways: a missing address and a socket address with a path.
  await buildPanel({
    outDir: brokenDir,
    env: { API_URL: '', OMR_SOCKET_URL: 'https://127.0.0.1:18444/socket' },
  });
  const contentSecurityPolicy = HOST_CONTENT_SECURITY_POLICY;
  [app, broken] = await Promise.all([
    startWebServer({ root: appDir, port: 0, contentSecurityPolicy }),
    startWebServer({ root: brokenDir, port: 0, contentSecurityPolicy }),
  ]);
  browser = await launchBrowser();
});

afterAll(async () => {
  await browser?.close();
  await Promise.all([app?.close(), broken?.close()]);
  if (workDir) await rm(workDir, { recursive: true, force: true });
});

interface Watched {
  context: BrowserContext;
  page: Page;
  console: string[];
  errors: string[];
}

async function openPage(options: Parameters<Browser['newContext']>[0] = {}, init?: string): Promise<Watched> {
  const context = await browser.newContext(options);
  if (init) await context.addInitScript(init);
  const page = await context.newPage();
  const watched: Watched = { context, page, console: [], errors: [] };
  page.on('console', (message) => watched.console.push(`${message.type()}: ${message.text()}`));
  page.on('pageerror', (error) => watched.errors.push(error.message));
  return watched;
}

/** The application root has replaced the static start screen (and no start screen of its own is up). */
const appRendered = (page: Page) =>
  page.waitForFunction(() => {
    const root = document.getElementById('root');
    return !!root && root.childElementCount > 0 && !document.getElementById('app-splash');
  });

const storeTheme = (theme: string) =>
  `try { localStorage.setItem('kelvora.theme', ${JSON.stringify(theme)}); } catch {}`;

describe('start page', () => {
  it('loads only external scripts and style sheets, in the order the theme needs', async () => {
    const html = await readFile(join(workDir, 'app', 'index.html'), 'utf8');
    const head = html.slice(html.indexOf('<head>'), html.indexOf('</head>'));
    // Preloads of shared chunks and fonts may follow the main script; they run no code of their own.
    const tags = [...head.matchAll(/<(meta|link|title|script)\b[^>]*>/g)]
      .map((match) => match[0])
      .filter((tag) => !/rel="(modulepreload|preload)"/.test(tag));
    expect(
      tags.map((tag) => tag.replace(/\s+crossorigin/, '').replace(/-[\w-]{8}\.(js|css)/, '.$1')),
    ).toEqual([
      '<meta charset="UTF-8" />',
      '<link rel="icon" href="/media/app/favicon.ico" />',
      '<meta name="viewport" content="width=device-width, initial-scale=1" />',
      '<meta name="google" content="notranslate" />',
      '<meta name="description" content="Kelvora eğitim kurumları yönetim paneli" />',
      '<title>',
      '<script src="/boot.js">',
      '<link rel="stylesheet" href="/splash.css" />',
      '<script type="module" src="/assets/index.js">',
      '<link rel="stylesheet" href="/assets/index.css">',
    ]);
    expect(html).not.toMatch(/<script(?![^>]*\bsrc=)[^>]*>/);
    expect(html).not.toMatch(/<style\b|\sstyle=/);
    expect(html).toContain('<html lang="tr" dir="ltr" translate="no" class="h-full">');
    expect(html).toContain('<title>Kelvora | Eğitim Sistemi</title>');
  });

  it('renders the application root under the host policy, replacing the start screen', async () => {
    const { context, page, console: logs, errors } = await openPage();
    const started = Date.now();
    await page.goto(`${app.origin}/`);
    await appRendered(page);
    const firstRenderMs = Date.now() - started;
    expect(await page.getByTestId('app-splash').count()).toBe(0);
    // The toaster loads just after the first screen.
    await page.getByRole('region', { name: /Bildirimler/ }).waitFor({ state: 'attached' });
    expect(errors).toEqual([]);
    expect(logs.filter((line) => /Content Security Policy|Refused/.test(line))).toEqual([]);
    console.info(`first render after navigation: ${firstRenderMs} ms`);
    await context.close();
  });
});

describe('theme before the first paint', () => {
  // The main script is held back, so what shows is what /boot.js and /splash.css alone produce.
  async function firstPaint(options: Parameters<Browser['newContext']>[0], init?: string) {
    const watched = await openPage(options, init);
    await watched.page.route('**/assets/index-*.js', (route) =>
      route.fulfill({ status: 200, contentType: 'text/javascript', body: '' }),
    );
    await watched.page.goto(`${app.origin}/`, { waitUntil: 'domcontentloaded' });
    const state = await watched.page.evaluate(() => {
      const splash = document.getElementById('app-splash') as HTMLElement;
      const segment = splash.querySelector('.app-splash-bar-segment') as HTMLElement;
      const visibleLogo = [...splash.querySelectorAll('img')].find(
        (img) => getComputedStyle(img).display !== 'none',
      );
      return {
        dark: document.documentElement.classList.contains('dark'),
        background: getComputedStyle(splash).backgroundColor,
        segment: getComputedStyle(segment).backgroundColor,
        logo: visibleLogo?.getAttribute('src'),
        animation: getComputedStyle(segment).animationName,
        opacity: getComputedStyle(segment).opacity,
      };
    });
    await watched.context.close();
    return state;
  }

  it.each([
    ['a stored dark choice', { colorScheme: 'light' as const }, storeTheme('dark'), true],
    ['no choice and a dark system', { colorScheme: 'dark' as const }, undefined, true],
    ['an unreadable choice and a dark system', { colorScheme: 'dark' as const }, storeTheme('koyu'), true],
    ['a stored light choice and a dark system', { colorScheme: 'dark' as const }, storeTheme('light'), false],
    ['no choice and a light system', { colorScheme: 'light' as const }, undefined, false],
  ])('with %s, the start screen is dark: %s', async (_label, options, init, dark) => {
    const state = await firstPaint(options, init);
    expect(state.dark).toBe(dark);
    expect(state.background).toBe(dark ? 'rgb(9, 9, 11)' : 'rgb(255, 255, 255)');
    expect(state.segment).toBe(dark ? 'rgb(111, 121, 189)' : 'rgb(66, 72, 116)');
    expect(state.logo).toBe(dark ? '/media/app/default-logo-dark.svg' : '/media/app/default-logo.svg');
    expect(state.animation).toBe('app-splash-slide');
  });

  it('stops the animation when reduced motion is asked for', async () => {
    const state = await firstPaint({ reducedMotion: 'reduce' });
    expect(state.animation).toBe('none');
    expect(state.opacity).toBe('0.5');
  });
});

describe('boot failures', () => {
  it('shows the error screen with every broken setting in the log, and retries on "Tekrar Dene"', async () => {
    const { context, page, console: logs } = await openPage();
    await page.goto(`${broken.origin}/`);
    const screen = page.getByTestId('fatal-error');
    await screen.waitFor();
    expect(await screen.getAttribute('role')).toBe('alert');
    expect(await page.getByRole('heading', { name: 'Sistem Hatası' }).count()).toBe(1);
    expect(await screen.innerText()).toContain('Bir şeyler yanlış gitti!\nLütfen daha sonra tekrar deneyin');
    expect(await page.getByTestId('app-splash').count()).toBe(0);

    const failures = () =>
      logs.filter((line) => line.startsWith('error: ') && line.includes('Ortam yapılandırması geçersiz'));
    expect(failures()).toHaveLength(1);
    expect(failures()[0]).toContain('- API_URL: zorunlu değer eksik');
    expect(failures()[0]).toContain('- OMR_SOCKET_URL: yalın origin olmalı; yol, sorgu ya da çapa içeremez');

    await page.getByRole('button', { name: 'Tekrar Dene' }).click();
    await expect.poll(() => failures().length).toBe(2);
    expect(await page.getByTestId('fatal-error').count()).toBe(1);
    await context.close();
  });

  it('reloads once when a code chunk fails to load, and only logs a second failure', async () => {
    // The host bridge makes the adapter load its desktop chunk; the chunk's address fails, as a stale one would.
    const {
      context,
      page,
      console: logs,
    } = await openPage({}, 'window.__KELVORA_HOST__ = { invoke: async () => true };');
    let loads = 0;
    page.on('load', () => (loads += 1));
    await page.route('**/assets/desktop-*.js', (route) => route.abort());
    await page.goto(`${app.origin}/`);
    await page.getByTestId('fatal-error').waitFor();

    expect(loads).toBe(2);
    expect(logs).toContain('warning: Uygulama az önce yenilendi (preload-error); yeniden yenilenmiyor.');
    const stamp = Number(await page.evaluate(() => sessionStorage.getItem('kelvora.preload-reloaded')));
    expect(Date.now() - stamp).toBeLessThan(60_000);
    await context.close();
  });

  it('applies the desktop adapter when the bridge exists: links leave through the host, the window stays', async () => {
    const { context, page, errors } = await openPage(
      {},
      'window.__KELVORA_HOST__ = { invoke: async (command, payload) => { (window.hostCalls ||= []).push([command, payload]); return true; } };',
    );
    const requested: string[] = [];
    page.on('request', (request) => requested.push(new URL(request.url()).pathname));
    await page.goto(`${app.origin}/`);
    await appRendered(page);
    expect(requested.some((path) => /^\/assets\/desktop-[\w-]+\.js$/.test(path))).toBe(true);

    await page.evaluate(() => {
      const add = (id: string, href: string, target = '') => {
        const link = document.createElement('a');
        link.id = id;
        link.href = href;
        link.target = target;
        link.textContent = id;
        document.body.appendChild(link);
      };
      add('external', 'https://www.example.com.tr/duyuru', '_blank');
      add('phone', 'tel:+905551112233');
      add('own-tab', '#/auth/forgot-password', '_blank');
    });
    const before = page.url();
    await page.click('#external');
    await page.click('#phone');
    expect(page.url()).toBe(before);
    await page.click('#own-tab');
    await page.waitForURL(/#\/auth\/forgot-password$/);
    expect(context.pages()).toHaveLength(1);
    expect(await page.evaluate(() => (window as unknown as { hostCalls: unknown[] }).hostCalls)).toEqual([
      ['plugin:opener|open_url', { url: 'https://www.example.com.tr/duyuru' }],
      ['plugin:opener|open_url', { url: 'tel:+905551112233' }],
    ]);
    expect(errors).toEqual([]);
    await context.close();
  });

  it('keeps the desktop adapter, the preview dialog and the print kit out of a browser start', async () => {
    const { context, page } = await openPage();
    const scripts: string[] = [];
    page.on('request', (request) => {
      if (request.resourceType() === 'script') scripts.push(new URL(request.url()).pathname);
    });
    await page.goto(`${app.origin}/`);
    await appRendered(page);
    expect(scripts.filter((path) => /desktop|preview|print|sanitize/.test(path))).toEqual([]);
    await context.close();
  });
});
