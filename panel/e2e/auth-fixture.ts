// Shared set-up of the sign-in browser tests: the local services over HTTPS, the built panel on
// its static server, and Debian's chromium trusting only the services' certificate.
import { request } from 'node:https';
import type { Browser, BrowserContext, Page } from 'playwright-core';
import { launchBrowser } from './support/browser';
import { startServices, spkiHash, type RunningServices, type ServicesOptions } from './support/services';
import { PANEL_PORT, startWebServer, type WebServer } from './support/web-server';

// Ports may be moved (all together, with a panel built for them) so that two runs can share a machine.
const env = (name: string) => (process.env[name] ? Number(process.env[name]) : undefined);
export const ports = {
  api: env('KELVORA_E2E_API_PORT') ?? 18443,
  omr: env('KELVORA_E2E_OMR_PORT') ?? 18444,
  site: env('KELVORA_E2E_SITE_PORT') ?? 18445,
  panel: env('KELVORA_E2E_PANEL_PORT') ?? PANEL_PORT,
};

export interface AuthEnvironment {
  services: RunningServices;
  web: WebServer;
  browser: Browser;
  /** A fresh browser profile (own storage) with a page in it. */
  newPage(init?: (context: BrowserContext) => Promise<void>): Promise<Page>;
  /** The panel address of an in-app path (hash routing). */
  url(path: string): string;
  close(): Promise<void>;
}

export async function startServicesOnTestPorts(options: ServicesOptions = {}): Promise<RunningServices> {
  return startServices({
    apiPort: ports.api,
    omrPort: ports.omr,
    sitePort: ports.site,
    corsOrigins: ports.panel === PANEL_PORT ? [] : [`http://localhost:${ports.panel}`],
    ...options,
  });
}

/** What a test changes about the browser: extra switches, the profiles' time zone. */
export interface BrowserSetup {
  args?: readonly string[];
  timezoneId?: string;
}

export async function startAuthEnvironment(
  options: ServicesOptions = {},
  setup: BrowserSetup = {},
): Promise<AuthEnvironment> {
  const services = await startServicesOnTestPorts(options);
  const web = await startWebServer({ port: ports.panel, root: process.env.KELVORA_E2E_DIST || undefined });
  const browser = await launchBrowser({ trustedSpki: [spkiHash(services.certPem)], args: setup.args });
  const contexts: BrowserContext[] = [];
  const env: AuthEnvironment = {
    services,
    web,
    browser,
    async newPage(init) {
      const context = await browser.newContext({
        locale: 'tr-TR',
        viewport: { width: 1280, height: 800 },
        ...(setup.timezoneId ? { timezoneId: setup.timezoneId } : {}),
      });
      contexts.push(context);
      // The guided tour would cover the page; these tests are about signing in.
      await context.addInitScript(() => {
        if (!localStorage.getItem('kelvora.appearance.v1'))
          localStorage.setItem('kelvora.appearance.v1', JSON.stringify({ v: 1, tourSeen: true }));
      });
      await init?.(context);
      return context.newPage();
    },
    url: (path) => `${web.origin}/#${path}`,
    async close() {
      for (const context of contexts) await context.close().catch(() => {});
      await browser.close().catch(() => {});
      await web.close();
      await env.services.stop();
    },
  };
  return env;
}

export function account(services: RunningServices, email: string) {
  const found = services.accounts.find((a) => a.email === email);
  if (!found) throw new Error(`seed account ${email} yok`);
  return found;
}

/** The newest code sent to an address, read from the services' outbox. */
export async function latestCode(services: RunningServices, to: string): Promise<string> {
  for (let attempt = 0; attempt < 50; attempt += 1) {
    const item = (await services.outbox()).find((entry) => entry.to === to);
    const code = item && /(\b[0-9A-Za-z]{6}\b)(?=\. Kod)/.exec(item.text)?.[1];
    if (code) return code;
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  throw new Error(`${to} adresine kod gelmedi`);
}

/** Calls the main API directly (as another client would), trusting the services' CA. */
export function callApi<T>(
  services: RunningServices,
  method: string,
  path: string,
  body?: unknown,
  token?: string,
) {
  return new Promise<{ status: number; body: T }>((resolve, reject) => {
    const payload = body === undefined ? undefined : JSON.stringify(body);
    const req = request(
      `${services.apiUrl}${path}`,
      {
        method,
        ca: services.caPem,
        headers: {
          ...(payload ? { 'content-type': 'application/json' } : {}),
          ...(token ? { authorization: `Bearer ${token}` } : {}),
        },
      },
      (res) => {
        const chunks: Buffer[] = [];
        res.on('data', (chunk: Buffer) => chunks.push(chunk));
        res.on('end', () => {
          const text = Buffer.concat(chunks).toString('utf8');
          resolve({ status: res.statusCode ?? 0, body: (text ? JSON.parse(text) : null) as T });
        });
      },
    );
    req.on('error', reject);
    req.end(payload);
  });
}

/** The in-app path of the page (hash routing). */
export function appPath(page: Page): string {
  return new URL(page.url()).hash.replace(/^#/, '') || '/';
}

export async function signIn(page: Page, email: string, password: string) {
  await page.getByLabel('Email').fill(email);
  await page.getByLabel('Şifre', { exact: true }).fill(password);
  await page.getByRole('button', { name: 'İleri' }).click();
}

export function toasts(page: Page) {
  return page.getByRole('region', { name: /Bildirimler/ }).locator('[data-sonner-toast]');
}

/** Waits until the toasts have closed, with the pointer off them: a hovered toast stays open, and covers
 * the page header's buttons at the top right. */
export async function toastsClosed(page: Page) {
  await page.mouse.move(0, 0);
  await toasts(page).first().waitFor({ state: 'detached', timeout: 15_000 });
}
