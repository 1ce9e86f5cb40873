import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { callApi, startAuthEnvironment, type AuthEnvironment } from './auth-fixture';
import { ACCOUNTANT, ADMIN, apiSignIn, appPath, signedInPage, waitForPath } from './frame-fixture';

const CARDS = ['Bugünün Dersleri', 'Yeni Ön Kayıtlar', 'Bugünkü Tahsilatlar', 'Bugünkü Devamsızlıklar'];

describe('dashboard cards', () => {
  let env: AuthEnvironment;
  beforeAll(async () => {
    env = await startAuthEnvironment();
  });
  afterAll(async () => {
    await env?.close();
  });

  const turkishToday = () =>
    new Intl.DateTimeFormat('en-CA', { timeZone: 'Europe/Istanbul' }).format(new Date()).slice(0, 10);

  it('shows the administrator the day in figures read from the services, each card leading to its list', async () => {
    const page = await signedInPage(env, ADMIN);
    const { token, user } = await apiSignIn(env, ADMIN);
    const get = async <T>(path: string) =>
      (await callApi<T>(env.services, 'GET', path, undefined, token)).body;
    const pre = await get<{ totalResults: number }>(`/registration/pre/list?id=${user.company_id}&limit=1`);
    const day = turkishToday();
    const payments = await get<{ totalResults: number; results: { price: number | string }[] }>(
      `/payments/list?company_id=${user.company_id}&start_date=${day}&end_date=${day}&limit=5000`,
    );
    const sum = payments.results.reduce((total, row) => total + Math.round(Number(row.price) * 100), 0) / 100;

    const cards = page.getByTestId('dashboard-cards').getByRole('region');
    await expect.poll(() => cards.locator('h2').allInnerTexts()).toEqual(CARDS);
    const card = (name: string) => page.getByRole('region', { name });
    await expect
      .poll(() => card('Yeni Ön Kayıtlar').locator('p').first().innerText())
      .toBe(String(pre.totalResults));
    const money = new Intl.NumberFormat('tr-TR', { minimumFractionDigits: 2, maximumFractionDigits: 2 });
    await expect
      .poll(() => card('Bugünkü Tahsilatlar').locator('p').first().innerText())
      .toBe(`${money.format(sum)} ₺`);
    // The demo has no stored weekly timetable.
    await card('Bugünün Dersleri').getByText('Kayıtlı ders programı yok.').waitFor();

    await card('Yeni Ön Kayıtlar').getByRole('link', { name: 'Ön kayıtlara git' }).click();
    await waitForPath(page, '/applications/registration');
    expect(appPath(page)).toContain('tabState%5Bkey%5D=pre');
    await page.getByRole('tab', { name: /Ön Kayıt/, selected: true }).waitFor();
  });

  it('shows the accountant the collections only, and a failed figure with a retry', async () => {
    const page = await signedInPage(env, ACCOUNTANT);
    // The accountant may open the payments, not the registrations or the roll call.
    const cards = page.getByTestId('dashboard-cards').getByRole('region');
    await expect.poll(() => cards.locator('h2').allInnerTexts()).toEqual(['Bugünkü Tahsilatlar']);

    await page.route('**/v1/payments/list?**', (route) => route.fulfill({ status: 503, body: '' }));
    await page.reload();
    const collections = page.getByRole('region', { name: 'Bugünkü Tahsilatlar' });
    await collections.getByText('Bir şeyler ters gitti.').waitFor();
    await page.unroute('**/v1/payments/list?**');
    await collections.getByRole('button', { name: 'Tekrar Dene' }).click();
    await collections.getByText(/₺$/).waitFor();
  });
});
