// A collection in the browser: two instalments of a registration taken in cash on the collection sheet, the
// plan and the register moving together, and the receipt printed from the payments list.
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { callApi, startAuthEnvironment, type AuthEnvironment } from './auth-fixture';
import { ADMIN, apiSignIn, signedInPage, waitForPath } from './frame-fixture';

interface Lookup {
  id: number;
  name?: string;
  is_active?: boolean;
  is_cash?: boolean;
  classes_id?: number;
  number_of_installments?: number;
  unique_id?: string;
  bakiye?: number;
}
interface PlanRow {
  installmentNo: number;
  paidAmount: number;
  isPay: boolean;
}

const STUDENT = 'Tahsilat Yolcusu';

describe('collecting instalments and printing the receipt', () => {
  let env: AuthEnvironment;
  let page: Page;
  let token: string;
  let companyId: number;
  let registrationId: number;
  let register: string;

  const get = async <T>(path: string) =>
    (
      await callApi<T>(
        env.services,
        'GET',
        `${path}${path.includes('?') ? '&' : '?'}company_id=${companyId}`,
        undefined,
        token,
      )
    ).body;
  const balance = async () =>
    (await get<Lookup[]>('/cashes/list')).find((row) => row.unique_id === register)!.bakiye;

  beforeAll(async () => {
    env = await startAuthEnvironment();
    const signedIn = await apiSignIn(env, ADMIN);
    token = signedIn.token;
    companyId = signedIn.user.company_id;
    const classes = await get<Lookup[]>('/classes/list');
    const branch = (await get<Lookup[]>('/classesBranch/list')).find((b) => b.classes_id === classes[0]!.id)!;
    const period = (await get<Lookup[]>('/periods/list')).find((p) => p.is_active)!;
    const three = (await get<Lookup[]>('/paymentinstallment/list')).find(
      (o) => o.number_of_installments === 3,
    )!;
    const cash = (await get<Lookup[]>('/paymentmethod/list')).find((m) => m.is_cash)!;
    register = (await get<Lookup[]>('/cashes/list'))[0]!.unique_id!;
    const created = await callApi<{ id: number }[]>(
      env.services,
      'POST',
      '/registration/certain/new/create',
      {
        registration_application_id: companyId,
        identity: '41234567890',
        name_lastname: STUDENT,
        date_of_birth: '2012-04-05',
        email: 'yolcu@ornek.com.tr',
        phone: '5321234567',
        active_period: String(period.id),
        class: String(classes[0]!.id),
        class_branch: String(branch.id),
        payment_method: String(cash.id),
        payment_installment: String(three.id),
        registration_fee: '3000',
        monthly_date: '1',
        installment_maturity_range: '1',
        first_installment_date: '2027-02-01',
        address: 'Bağdat Cad. No: 10, Kadıköy',
        isUpdate: false,
      },
      token,
    );
    expect(created.status).toBe(200);
    registrationId = created.body[0]!.id;
    page = await signedInPage(env, ADMIN);
    await page.context().addInitScript(() => {
      window.print = function print() {
        const top = window.top as unknown as { __printed?: string[] };
        (top.__printed ??= []).push(document.body?.innerHTML ?? '');
      };
    });
  });
  afterAll(async () => {
    await env?.close();
  });

  it('takes two instalments in cash on the collection sheet', async () => {
    const before = (await balance())!;
    await page.goto(env.url('/finance/operations/create'));
    await waitForPath(page, '/finance/operations/create');
    await page.getByRole('combobox').first().fill(STUDENT);
    await page.getByRole('option', { name: new RegExp(STUDENT) }).click();
    const first = page.getByRole('checkbox', { name: '1. Taksit' });
    await first.waitFor();
    expect(await first.isChecked()).toBe(true);
    // The first unpaid instalment stays ticked.
    await first.click();
    expect(await first.isChecked()).toBe(true);
    await page.getByRole('checkbox', { name: '2. Taksit' }).check();
    expect(await page.getByLabel(/^Ödenen Tutar:/).inputValue()).toMatch(/^2\.000(,00)?$/);
    await page.getByLabel(/^Ödeme Yöntemi:/).selectOption({ label: 'Nakit' });
    await page.getByLabel(/^Kasa/).selectOption({ index: 1 });
    await page.getByRole('textbox', { name: /^Not/ }).fill('İki taksit nakit');
    await page.getByRole('button', { name: 'Oluştur', exact: true }).click();
    await page.getByText('Ödeme başarıyla oluşturuldu.').first().waitFor();

    const plan = await get<PlanRow[]>(`/payments/installment/list?registration_id=${registrationId}`);
    expect(plan.map((row) => row.paidAmount)).toEqual([1000, 1000, 0]);
    expect(await balance()).toBe(before + 2000);
  });

  it('prints the receipt with the student and the amount', async () => {
    await page.goto(env.url('/finance/operations/lists'));
    await waitForPath(page, '/finance/operations/lists');
    await page.evaluate(() => ((window as unknown as { __printed: string[] }).__printed = []));
    // Beside the receipt the row offers the e-archive draft and deletion, so its actions are in a menu.
    await page
      .getByRole('row')
      .filter({ hasText: STUDENT })
      .getByRole('button', { name: 'İşlemler' })
      .click();
    await page.getByRole('menuitem', { name: 'Dekont Yazdır' }).click();
    await expect
      .poll(() => page.evaluate(() => (window as unknown as { __printed?: string[] }).__printed ?? []))
      .toEqual([expect.stringMatching(new RegExp(`Ödeme Dekontu[\\s\\S]*${STUDENT}[\\s\\S]*2\\.000,00`))]);
  });
});
