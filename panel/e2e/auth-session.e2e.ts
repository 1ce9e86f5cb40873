import { createServer, type Socket } from 'node:net';
import type { Page, Request } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import {
  account,
  appPath,
  callApi,
  ports,
  signIn,
  startAuthEnvironment,
  startServicesOnTestPorts,
  toasts,
  type AuthEnvironment,
} from './auth-fixture';
import { launchBrowser } from './support/browser';
import { startWebServer } from './support/web-server';

const ADMIN = 'yonetici@demo.kelvora.test';
const MAIN_BRANCH = 'Kelvora Demo Koleji - Merkez Şube';
const SECOND_BRANCH = 'Kelvora Demo Koleji - Kadıköy Şubesi';

async function waitForPath(page: Page, path: string, timeout = 30_000) {
  await page.waitForFunction((expected) => (location.hash.replace(/^#/, '') || '/') === expected, path, {
    timeout,
  });
}

/** The institution a request names, in its query or its JSON body. */
function companyOf(req: Request): string | null {
  const fromQuery = new URL(req.url()).searchParams.get('company_id');
  if (fromQuery) return fromQuery;
  try {
    const body = req.postDataJSON() as { company_id?: unknown } | null;
    return body?.company_id === undefined ? null : String(body.company_id);
  } catch {
    return null;
  }
}

describe('a running session', () => {
  let env: AuthEnvironment;
  beforeAll(async () => {
    env = await startAuthEnvironment();
  });
  afterAll(() => env?.close());

  it('switches branch, leaving no request or cached answer of the former one', async () => {
    const page = await env.newPage();
    await page.goto(env.url('/auth/login'));
    await signIn(page, ADMIN, account(env.services, ADMIN).password);
    await waitForPath(page, '/dashboard');
    await expect.poll(() => page.getByText(MAIN_BRANCH).first().isVisible()).toBe(true);
    const before = await page.evaluate(
      () => JSON.parse(localStorage.getItem('kelvora.session.v1')!).user.company_id,
    );

    const named: string[] = [];
    let switched = false;
    page.on('request', (req) => {
      if (!req.url().includes('/v1/')) return;
      if (req.url().endsWith('/auth/change/branch')) switched = true;
      else if (switched) named.push(companyOf(req) ?? '');
    });
    await page.getByRole('button', { name: 'Kullanıcı menüsü' }).click();
    await page.getByRole('menuitem', { name: 'Şubeler' }).click();
    await page.getByRole('menuitem', { name: SECOND_BRANCH }).click();
    await expect.poll(() => page.getByText(SECOND_BRANCH).first().isVisible()).toBe(true);
    await waitForPath(page, '/dashboard');

    const after = await page.evaluate(
      () => JSON.parse(localStorage.getItem('kelvora.session.v1')!).user.company_id,
    );
    expect(String(after)).not.toBe(String(before));
    expect(named.filter((id) => id !== '' && id !== String(after))).toEqual([]);
  });

  it('replaces the panel with the maintenance notice for a branch under maintenance', async () => {
    const page = await env.newPage();
    await page.goto(env.url('/auth/login'));
    await signIn(page, 'bakim@demo.kelvora.test', account(env.services, 'bakim@demo.kelvora.test').password);
    const notice = page.getByRole('alert').filter({ hasText: 'Bakım Çalışması!' });
    await expect.poll(() => notice.isVisible()).toBe(true);

    await notice.getByRole('button', { name: 'Sayfayı Yenile' }).click();
    await expect.poll(() => notice.getByRole('button', { name: 'Sayfayı Yenile' }).isEnabled()).toBe(true);
    expect(await notice.isVisible()).toBe(true);

    await notice.getByRole('button', { name: 'Çıkış Yap' }).click();
    await waitForPath(page, '/auth/login');
  });
});

describe('an access token that expires', () => {
  let env: AuthEnvironment;
  beforeAll(async () => {
    env = await startAuthEnvironment({ tokenTtl: 3 });
  });
  afterAll(() => env?.close());

  it('opens the login page without a toast when the stored token expired, remembering the page', async () => {
    const page = await env.newPage();
    await page.goto(env.url('/auth/login'));
    await signIn(page, ADMIN, account(env.services, ADMIN).password);
    await waitForPath(page, '/dashboard');
    await page.waitForTimeout(3500);
    await page.goto(env.url('/dashboard?kaynak=yeniden'));
    await page.reload();
    await waitForPath(page, '/auth/login');
    await page.waitForTimeout(300);
    expect(await toasts(page).count()).toBe(0);
    await signIn(page, ADMIN, account(env.services, ADMIN).password);
    await waitForPath(page, '/dashboard?kaynak=yeniden');
  });

  it('ends the session once for a burst of rejected requests and returns to the page after signing in', async () => {
    const page = await env.newPage();
    await page.goto(env.url('/dashboard?kaynak=sure'));
    await signIn(page, ADMIN, account(env.services, ADMIN).password);
    await waitForPath(page, '/dashboard?kaynak=sure');

    // The open notifications list and the unread counters are both on screen.
    await page.getByRole('button', { name: /^Bildirimler/ }).click();
    await expect.poll(() => page.getByRole('dialog', { name: 'Bildirimler' }).isVisible()).toBe(true);
    // Every request the expired token goes out with; the first rejection ends the session and
    // cancels the others, so their answers may never arrive.
    const sent: string[] = [];
    let expired = false;
    page.on('request', (req) => {
      if (expired && req.url().includes('/v1/')) sent.push(req.url());
    });
    await page.waitForTimeout(3500);
    expired = true;
    // Coming back online refetches every query on screen at once, all with the expired token.
    await page.context().setOffline(true);
    await page.context().setOffline(false);
    await waitForPath(page, '/auth/login');
    expect(sent.length).toBeGreaterThanOrEqual(2);
    await page.waitForTimeout(300);
    expect(await toasts(page).count()).toBe(1);
    expect(await page.evaluate(() => history.length)).toBeLessThanOrEqual(3);

    await signIn(page, ADMIN, account(env.services, ADMIN).password);
    await waitForPath(page, '/dashboard?kaynak=sure');
  });
});

describe('start-up without the services', () => {
  it('ends the splash after its deadline and opens the panel with the stored user', async () => {
    const services = await startServicesOnTestPorts();
    const { password } = account(services, ADMIN);
    const login = await callApi<{ tokens: unknown; user: { company: { company_name: string } } }>(
      services,
      'POST',
      '/auth/login',
      { email: ADMIN, password },
    );
    expect(login.status).toBe(200);
    await services.stop();

    // Accepts connections and never answers: requests wait until their own deadline.
    const held: Socket[] = [];
    const silent = createServer((socket) => void held.push(socket));
    await new Promise<void>((resolve) => silent.listen(ports.api, '127.0.0.1', resolve));
    const web = await startWebServer({ port: ports.panel, root: process.env.KELVORA_E2E_DIST || undefined });
    const browser = await launchBrowser();
    try {
      const context = await browser.newContext();
      await context.addInitScript(() =>
        localStorage.setItem('kelvora.appearance.v1', '{"v":1,"tourSeen":true}'),
      );
      const record = JSON.stringify({ v: 1, tokens: login.body.tokens, user: login.body.user });
      await context.addInitScript((text) => {
        if (!sessionStorage.getItem('seeded')) {
          localStorage.setItem('kelvora.session.v1', text);
          sessionStorage.setItem('seeded', '1');
        }
      }, record);
      const page = await context.newPage();
      await page.goto(`${web.origin}/#/dashboard`);
      await expect.poll(() => page.getByTestId('app-splash').isVisible()).toBe(true);
      await page.getByTestId('app-splash').waitFor({ state: 'detached', timeout: 20_000 });
      expect(appPath(page)).toBe('/dashboard');
      await expect.poll(() => page.getByText(MAIN_BRANCH).first().isVisible()).toBe(true);
    } finally {
      await browser.close();
      await web.close();
      held.forEach((socket) => socket.destroy());
      await new Promise<void>((resolve) => silent.close(() => resolve()));
    }
  });
});
