// A collection in the browser: two overdue instalments of a registration taken in cash on the collection sheet,
// the plan, the register, the registration's payments tab and the debtor list moving together; the receipt
// with the remaining debt; the payment transferred to the bank and then locked; a notice to the parent found in
// the outbox and the history; the list's workbook read back with openpyxl.
import { execFileSync } from 'node:child_process';
import { mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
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
interface OverdueRow {
  registration_id: number;
  balance: number;
}
interface PaymentRow {
  id: number;
  registration_id: number;
  is_transfered?: boolean;
}

// The first of the month three months ago: every instalment of a monthly plan of three is overdue.
function threeMonthsAgo() {
  const day = new Date();
  day.setUTCDate(1);
  day.setUTCMonth(day.getUTCMonth() - 3);
  return day.toISOString().slice(0, 10);
}

const PARENT_PHONE = '5329876543';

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
  const overdue = async () =>
    (await get<{ results: OverdueRow[] }>('/payments/debt/list?page=1&limit=100000')).results.find(
      (row) => row.registration_id === registrationId,
    );
  const rowMenu = async (action: string) => {
    await page
      .getByRole('row')
      .filter({ hasText: STUDENT })
      .getByRole('button', { name: 'İşlemler' })
      .click();
    return page.getByRole('menuitem', { name: action });
  };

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
        parent_phone: PARENT_PHONE,
        active_period: String(period.id),
        class: String(classes[0]!.id),
        class_branch: String(branch.id),
        payment_method: String(cash.id),
        payment_installment: String(three.id),
        registration_fee: '3000',
        monthly_date: '1',
        installment_maturity_range: '1',
        first_installment_date: threeMonthsAgo(),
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
    expect((await overdue())?.balance).toBe(3000);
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
    expect((await overdue())?.balance).toBe(1000);
  });

  it("shows the same collection on the registration's payments tab and in the debtor list", async () => {
    await page.goto(env.url(`/applications/registration/payments/${registrationId}`));
    await page
      .getByRole('table', { name: 'Ödemeler' })
      .getByRole('row')
      .filter({ hasText: '2.000,00' })
      .waitFor();
    await page.goto(env.url('/finance/operations/debt-inquiry'));
    await waitForPath(page, '/finance/operations/debt-inquiry');
    await page.getByRole('searchbox').fill(STUDENT);
    const row = page
      .getByRole('table', { name: 'Geciken Ödemeler' })
      .getByRole('row')
      .filter({ hasText: STUDENT });
    await row.getByText('1.000,00').waitFor();
    expect(await row.getByText('Hiç ödeme yapmadı').count()).toBe(0);
    await page.getByRole('group', { name: 'Geciken Kişi Sayısı' }).getByText('1', { exact: true }).waitFor();
  });

  it('prints the receipt with the student, the amount and the remaining debt', async () => {
    await page.goto(env.url('/finance/operations/lists'));
    await waitForPath(page, '/finance/operations/lists');
    await page.evaluate(() => ((window as unknown as { __printed: string[] }).__printed = []));
    await (await rowMenu('Dekont Yazdır')).click();
    await expect
      .poll(() => page.evaluate(() => (window as unknown as { __printed?: string[] }).__printed ?? []))
      .toEqual([
        expect.stringMatching(
          new RegExp(
            `Ödeme Dekontu[\\s\\S]*${STUDENT}[\\s\\S]*Kalan Borç :[\\s\\S]*1\\.000,00[\\s\\S]*2\\.000,00`,
          ),
        ),
      ]);
  });

  it('saves the list as a workbook that openpyxl reads', async () => {
    const download = page.waitForEvent('download');
    await page.getByRole('button', { name: 'Excel', exact: true }).click();
    const saved = await download;
    expect(saved.suggestedFilename()).toMatch(/^ödemeler_\d{8}_\d{6}\.xlsx$/);
    const file = join(mkdtempSync(join(tmpdir(), 'kelvora-payments-')), 'odemeler.xlsx');
    await saved.saveAs(file);
    const script = [
      'import json, sys, openpyxl',
      'wb = openpyxl.load_workbook(sys.argv[1]); ws = wb["Ödemeler"]',
      'rows = [[c.value for c in r] for r in ws.iter_rows()]',
      'mine = [r for r in rows if r[1] == sys.argv[2]]',
      'print(json.dumps([rows[0], mine[0][2:5], ws.cell(row=rows.index(mine[0]) + 1, column=4).number_format]))',
    ].join('\n');
    const read = JSON.parse(
      execFileSync('/usr/bin/python3', ['-c', script, file, STUDENT], { encoding: 'utf8' }),
    );
    expect(read).toEqual([
      ['Ödeme No.', 'Öğrenci', 'Ödeme Yöntemi', 'Ödenen Tutar', 'Not', 'Vade Tarihi', 'Ödeme Tarihi'],
      ['Nakit', 2000, 'İki taksit nakit'],
      '#,##0.00 "TL"',
    ]);
  });

  it('transfers the payment to the bank, after which edit and delete are refused', async () => {
    const cashBefore = (await balance())!;
    const bank = (await get<Lookup[]>('/banks/list'))[0]!;
    await (await rowMenu('Virman Yap')).click();
    const dialog = page.getByRole('dialog', { name: 'Virman Oluştur' });
    await dialog.locator('dd', { hasText: /^Kasa$/ }).waitFor();
    await dialog
      .getByLabel(/^Hedef/)
      .first()
      .selectOption('banka');
    await dialog.getByLabel(/^Hedef Banka Seçimi/).selectOption(bank.unique_id!);
    await dialog.getByLabel('Açıklama').fill('Bankaya yatırıldı');
    await dialog.getByRole('button', { name: 'Oluştur' }).click();
    await page.getByText('Virman başarıyla oluşturuldu.').first().waitFor();
    expect(await balance()).toBe(cashBefore - 2000);
    const payment = (await get<{ results: PaymentRow[] }>(`/payments/list?registration_id=${registrationId}`))
      .results[0]!;
    expect(payment.is_transfered).toBe(true);

    await (await rowMenu('Ödemeyi Düzenle')).click();
    await page
      .getByText('Daha önce virman işlemi gerçekleştirilen ödemede düzenle işlemi gerçekleştirilemez!')
      .first()
      .waitFor();
    expect(await page.getByRole('dialog', { name: 'Ödeme Güncelle' }).count()).toBe(0);
    await page.keyboard.press('Escape');
    const remove = await rowMenu('Ödemeyi Sil');
    expect(await remove.getAttribute('aria-disabled')).toBe('true');
    await page.keyboard.press('Escape');
    // The services refuse it too, whatever a page offers.
    const refused = await callApi(
      env.services,
      'POST',
      '/payments/delete',
      { id: payment.id, payment_id: companyId },
      token,
    );
    expect(refused.status).toBe(409);
    expect(await balance()).toBe(cashBefore - 2000);
  });

  it("sends a notice to the overdue student's parent, found in the outbox and the history", async () => {
    const settings = await callApi(
      env.services,
      'POST',
      '/sms-entegration/company/info',
      {
        company_id: companyId,
        sms_entegration_type_id: 1,
        configuration: { username: 'kurum', password: 'sms-parolasi', originator: 'KELVORA' },
      },
      token,
    );
    expect(settings.status).toBe(200);
    await page.goto(env.url('/finance/operations/debt-inquiry'));
    await page.getByRole('searchbox').fill(STUDENT);
    const row = page
      .getByRole('table', { name: 'Geciken Ödemeler' })
      .getByRole('row')
      .filter({ hasText: STUDENT });
    await row.getByRole('button', { name: 'İşlemler' }).click();
    await page.getByRole('menuitem', { name: 'Bildirim Gönder' }).click();
    const confirm = page.getByRole('alertdialog').or(page.getByRole('dialog', { name: 'Bildirim Gönder' }));
    await confirm.getByText('Devam etmek istiyor musunuz?').waitFor();
    await confirm.getByRole('button', { name: 'Gönder', exact: true }).click();
    await page.getByText('Bildirim başarıyla gönderildi.').first().waitFor();
    const sent = (await env.services.outbox()).find((item) => item.to === PARENT_PHONE);
    expect(sent?.channel).toBe('sms');
    expect(sent?.text).toContain(STUDENT);

    await row.getByRole('button', { name: 'İşlemler' }).click();
    await page.getByRole('menuitem', { name: 'Bildirim Geçmişi' }).click();
    const history = page.getByRole('dialog', { name: 'Bildirim Geçmişi' });
    await history.getByRole('row').filter({ hasText: 'SMS' }).waitFor();
    // The sheet's own close icon carries the same name; the button at its foot is the last.
    await history.getByRole('button', { name: 'Kapat' }).last().click();
    await history.waitFor({ state: 'detached' });
  });
});
