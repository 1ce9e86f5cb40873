import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import {
  account,
  appPath,
  latestCode,
  signIn,
  startAuthEnvironment,
  toasts,
  type AuthEnvironment,
} from './auth-fixture';

let env: AuthEnvironment;
beforeAll(async () => {
  env = await startAuthEnvironment();
});
afterAll(() => env?.close());

const ADMIN = 'yonetici@demo.kelvora.test';
const TWO_FACTOR = 'iki.adim@demo.kelvora.test';

async function waitForPath(page: Page, path: string) {
  await page.waitForFunction((expected) => (location.hash.replace(/^#/, '') || '/') === expected, path);
}

function loginBodies(page: Page) {
  const bodies: Record<string, unknown>[] = [];
  page.on('request', (req) => {
    if (req.url().endsWith('/v1/auth/login')) bodies.push(req.postDataJSON() as Record<string, unknown>);
  });
  return bodies;
}

describe('signing in', () => {
  it('returns to the remembered page, sends a trimmed small-letter e-mail and survives a reload', async () => {
    const page = await env.newPage();
    const sent = loginBodies(page);
    await page.goto(env.url('/dashboard?sekme=2'));
    await waitForPath(page, '/auth/login');
    await expect.poll(() => page.title()).toBe('Giriş | Kelvora');
    await expect.poll(() => page.getByRole('heading', { name: 'KELVORA' }).isVisible()).toBe(true);

    const { password } = account(env.services, ADMIN);
    await signIn(page, `  ${ADMIN.toUpperCase()} `, password);
    await waitForPath(page, '/dashboard?sekme=2');
    expect(sent).toEqual([{ email: ADMIN, password }]);

    const stored = await page.evaluate(() =>
      JSON.parse(localStorage.getItem('kelvora.session.v1') ?? 'null'),
    );
    expect(stored).toMatchObject({ v: 1, user: { email: ADMIN } });
    expect(stored.tokens.access.token).toEqual(expect.any(String));

    await page.reload();
    await waitForPath(page, '/dashboard?sekme=2');
    await expect.poll(() => page.getByTestId('app-splash').count()).toBe(0);
    expect(appPath(page)).toBe('/dashboard?sekme=2');
  });

  it.each([
    ['a corrupt record', '{"v":1,"tokens":'],
    [
      'a record of another version',
      JSON.stringify({ v: 2, tokens: { access: { token: 'x' } }, user: { id: 1 } }),
    ],
  ])('shows the login page for %s', async (_name, stored) => {
    const page = await env.newPage(async (context) => {
      await context.addInitScript((text) => localStorage.setItem('kelvora.session.v1', text), stored);
    });
    await page.goto(env.url('/dashboard'));
    await waitForPath(page, '/auth/login');
    await expect.poll(() => page.getByRole('button', { name: 'İleri' }).isVisible()).toBe(true);
    expect(await toasts(page).count()).toBe(0);
  });

  it('keeps the form filled and shows the service message when the password is wrong', async () => {
    const page = await env.newPage();
    await page.goto(env.url('/auth/login'));
    await signIn(page, ADMIN, 'Yanlis-Sifre-1');
    await expect.poll(() => toasts(page).allInnerTexts()).toEqual(['Email adresi veya şifre hatalı.']);
    expect(await page.getByLabel('Email').inputValue()).toBe(ADMIN);
    expect(appPath(page)).toBe('/auth/login');
  });

  it.each([
    ['an empty form', '', '', ['Email adresi zorunludur', 'Şifre zorunludur']],
    ['a malformed address', 'yonetici@demo', 'ab', ['Geçersiz email adresi girdiniz', 'Minimum 3 karakter']],
  ])('validates %s before calling the service', async (_name, email, password, messages) => {
    const page = await env.newPage();
    const sent = loginBodies(page);
    await page.goto(env.url('/auth/login'));
    await signIn(page, email, password);
    await expect.poll(() => page.getByRole('alert').allInnerTexts()).toEqual(messages);
    expect(sent).toEqual([]);
  });

  it('asks for the e-mailed code and still returns to the remembered page', async () => {
    const page = await env.newPage();
    await page.goto(env.url('/dashboard?kaynak=iki-adim'));
    await waitForPath(page, '/auth/login');
    await signIn(page, TWO_FACTOR, account(env.services, TWO_FACTOR).password);
    await waitForPath(page, '/auth/two-factor');
    expect(await page.evaluate(() => localStorage.getItem('kelvora.session.v1'))).toBeNull();

    await page.getByRole('button', { name: 'Devam Et' }).click();
    await expect.poll(() => page.getByRole('alert').allInnerTexts()).toEqual(['Doğrulama kodunu belirtin.']);

    const code = await latestCode(env.services, TWO_FACTOR);
    // Typing into the first cell fills the cells one after another.
    await page.getByLabel('Doğrulama Kodu, 1. hane').click();
    await page.keyboard.type(code);
    await page.getByRole('button', { name: 'Devam Et' }).click();
    await waitForPath(page, '/dashboard?kaynak=iki-adim');
  });

  it('sends the code page back to login when it has nothing carried to it', async () => {
    const page = await env.newPage();
    await page.goto(env.url('/auth/two-factor'));
    await waitForPath(page, '/auth/login');

    await signIn(page, TWO_FACTOR, account(env.services, TWO_FACTOR).password);
    await waitForPath(page, '/auth/two-factor');
    await page.reload();
    await waitForPath(page, '/auth/login');
  });

  it('signs out at /logout and remembers no page afterwards', async () => {
    const page = await env.newPage();
    await page.goto(env.url('/auth/login'));
    await signIn(page, ADMIN, account(env.services, ADMIN).password);
    await waitForPath(page, '/dashboard');
    await page.evaluate(() => localStorage.setItem('persist:root', '{"auth":"{}"}'));

    await page.goto(env.url('/logout'));
    await waitForPath(page, '/auth/login');
    const left = await page.evaluate(() => [
      localStorage.getItem('kelvora.session.v1'),
      localStorage.getItem('persist:root'),
    ]);
    expect(left).toEqual([null, null]);

    await page.goto(env.url('/auth/login'));
    await signIn(page, ADMIN, account(env.services, ADMIN).password);
    await waitForPath(page, '/dashboard');
  });
});
