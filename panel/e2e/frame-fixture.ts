// Signed-in browser pages for the frame and menu tests, on top of the sign-in tests' environment.
import type { Page } from 'playwright-core';
import { account, appPath, callApi, signIn, type AuthEnvironment } from './auth-fixture';

export const ADMIN = 'yonetici@demo.kelvora.test';
export const ACCOUNTANT = 'muhasebe@demo.kelvora.test';

export interface SignedInOptions {
  /** Leave the guided tour unseen so that it starts. */
  tour?: boolean;
  layout?: string;
}

/** A fresh profile signed in as the account, on the dashboard. */
export async function signedInPage(
  env: AuthEnvironment,
  email: string,
  options: SignedInOptions = {},
): Promise<Page> {
  const appearance = options.tour
    ? null
    : { v: 1, layout: options.layout ?? 'demo4', container: 'auto', tourSeen: true, options: {} };
  const page = await env.newPage(async (context) => {
    // Runs after the shared set-up's own record; it decides the profile's first appearance
    // once per tab, so that reloads keep whatever the test changed.
    await context.addInitScript(
      (record) => {
        if (sessionStorage.getItem('e2e.appearance-set')) return;
        sessionStorage.setItem('e2e.appearance-set', '1');
        if (record) localStorage.setItem('kelvora.appearance.v1', record);
        else localStorage.removeItem('kelvora.appearance.v1');
      },
      appearance ? JSON.stringify(appearance) : null,
    );
  });
  await page.goto(env.url('/auth/login'));
  const { password } = account(env.services, email);
  await signIn(page, email, password);
  await waitForPath(page, '/dashboard');
  return page;
}

export async function waitForPath(page: Page, path: string, timeout = 30_000) {
  await page.waitForFunction(
    (expected) => (location.hash.replace(/^#/, '').split('?')[0] || '/') === expected,
    path,
    { timeout },
  );
}

export { appPath };

/** Signs in against the main API directly and returns the access token and user. */
export async function apiSignIn(env: AuthEnvironment, email: string) {
  const { password } = account(env.services, email);
  const answer = await callApi<{
    tokens: { access: { token: string } };
    user: { id: number; company_id: number };
  }>(env.services, 'POST', '/auth/login', { email, password });
  if (answer.status !== 200) throw new Error(`giriş başarısız: ${answer.status}`);
  return { token: answer.body.tokens.access.token, user: answer.body.user };
}
