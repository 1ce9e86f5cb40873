// Current accounts and the finance report in the browser: a supplier's account created on the list page,
// paid 500 from a register (the register's balance and the account's summary move together), a bare debit
// that leaves the register alone; then the finance report moving with a collection, and the general tab's
// export read back with openpyxl.
import { execFileSync } from 'node:child_process';
import { mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { callApi, startAuthEnvironment, toastsClosed, type AuthEnvironment } from './auth-fixture';
import { ACCOUNTANT, apiSignIn, signedInPage, waitForPath } from './frame-fixture';

interface Lookup {
  id: number;
  name?: string;
  is_cash?: boolean;
  unique_id?: string;
  bakiye?: number;
}
interface GeneralRow {
  id: number;
  name_lastname: string;
  registration_fee: number;
  payments: { price: number }[];
}

const SUPPLIER = { name: 'Kemal', surname: 'Kırtasiyeci', email: 'kemal@kirtasiye.com.tr' };

describe('current accounts and the finance report', () => {
  let env: AuthEnvironment;
  let page: Page;
  let token: string;
  let companyId: number;
  let register: Lookup;
  let cashMethod: Lookup;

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
  const registerBalance = async () =>
    (await get<Lookup[]>('/cashes/list')).find((row) => row.unique_id === register.unique_id)!.bakiye!;
  const money = (value: number) =>
    new Intl.NumberFormat('tr-TR', { minimumFractionDigits: 2, maximumFractionDigits: 2 }).format(value);

  beforeAll(async () => {
    env = await startAuthEnvironment();
    const signedIn = await apiSignIn(env, ACCOUNTANT);
    token = signedIn.token;
    companyId = signedIn.user.company_id;
    register = (await get<Lookup[]>('/cashes/list'))[0]!;
    cashMethod = (await get<Lookup[]>('/paymentmethod/list')).find((m) => m.is_cash)!;
    page = await signedInPage(env, ACCOUNTANT);
  });
  afterAll(async () => {
    await env?.close();
  });

  it('creates a supplier account on the list page', async () => {
    await page.goto(env.url('/finance/current-accounts'));
    await waitForPath(page, '/finance/current-accounts');
    await page.getByRole('button', { name: 'Cari Hesap Ekle' }).click();
    const sheet = page.getByRole('dialog', { name: 'Cari Hesap Kaydı Oluştur' });
    await sheet.getByRole('button', { name: 'Oluştur', exact: true }).click();
    await sheet.getByText('Telefon numarasını belirtmeniz gerekmektedir.').waitFor();
    await sheet.getByText('Lütfen cari hesap adını belirtin.').waitFor();
    await sheet.getByLabel(/^Adı/).fill(SUPPLIER.name);
    await sheet.getByLabel(/^Soyadı/).fill(SUPPLIER.surname);
    await sheet.getByLabel(/^TC Kimlik No/).fill('1000000014');
    await sheet.getByLabel(/^Telefon No/).fill('5321112233');
    await sheet.getByLabel(/^Mail Adresi/).fill(SUPPLIER.email);
    await sheet.getByLabel(/^Adres/).fill('Kızılay, Ankara');
    await sheet.getByRole('button', { name: 'Oluştur', exact: true }).click();
    await sheet.getByText('Cari hesap TC kimlik numarasını 11 karakter belirtin.').waitFor();
    await sheet.getByLabel(/^TC Kimlik No/).fill('10000000146');
    await sheet.getByRole('button', { name: 'Oluştur', exact: true }).click();
    await page.getByText('Cari hesap başarıyla oluşturuldu.').first().waitFor();
    await page.getByRole('link', { name: new RegExp(`${SUPPLIER.name} ${SUPPLIER.surname}`) }).waitFor();
  });

  it('pays the supplier 500 from the register; a bare debit leaves the register alone', async () => {
    const before = await registerBalance();
    await page.getByRole('link', { name: new RegExp(`${SUPPLIER.name} ${SUPPLIER.surname}`) }).click();
    await page.getByRole('heading', { name: `${SUPPLIER.name} ${SUPPLIER.surname}` }).waitFor();
    const header = page.getByTestId('page-header');

    await toastsClosed(page);
    await header.getByRole('button', { name: 'İşlemler' }).click();
    await page.getByRole('menuitem', { name: 'Ödeme Yap' }).click();
    let sheet = page.getByRole('dialog', { name: 'Ödeme Oluştur' });
    await sheet.getByRole('button', { name: 'Oluştur', exact: true }).click();
    await sheet.getByText('İşlem tutarını belirtmeniz gerekmektedir.').waitFor();
    await sheet.getByText('Ödeme yöntemi belirtin.').waitFor();
    await sheet.getByLabel('Tutar').fill('500');
    await sheet.getByLabel(/^Ödeme Yöntemi/).selectOption({ label: cashMethod.name! });
    await sheet.getByRole('button', { name: 'Oluştur', exact: true }).click();
    await sheet.getByText('Lütfen kasa seçiniz.').waitFor();
    await sheet.getByLabel(/^Kasa/).selectOption({ value: register.unique_id! });
    await sheet.getByRole('button', { name: 'Oluştur', exact: true }).click();
    await page.getByText('Cari hesap için ödeme yapma işlemi başarıyla oluşturuldu.').first().waitFor();

    const alacak = page.getByRole('group', { name: 'Alacak' });
    await expect.poll(() => alacak.textContent()).toContain('500,00');
    const row = page.getByRole('row').filter({ hasText: cashMethod.name! });
    await row.getByText('Kasa').waitFor();
    await row.getByText('Gelir').waitFor();
    expect(await registerBalance()).toBe(before - 500);

    await toastsClosed(page);
    await header.getByRole('button', { name: 'İşlemler' }).click();
    await page.getByRole('menuitem', { name: 'Cariyi Borçlandır' }).click();
    sheet = page.getByRole('dialog', { name: 'Cariyi Borçlandır' });
    expect(await sheet.getByLabel('Açıklama').inputValue()).toBe('Cariyi Borçlandırma');
    await sheet.getByLabel('Tutar').fill('200');
    await sheet.getByLabel(/^Ödeme Yöntemi/).selectOption({ label: cashMethod.name! });
    await sheet.getByLabel(/^Kasa/).selectOption({ value: register.unique_id! });
    await sheet.getByRole('button', { name: 'Oluştur', exact: true }).click();
    await page.getByText('Cari borçlandırma başarıyla tamamlandı.').first().waitFor();
    const bakiye = page.getByRole('group', { name: 'Bakiye' });
    await expect.poll(() => page.getByRole('group', { name: 'Borç' }).textContent()).toContain('200,00');
    await expect.poll(() => bakiye.textContent()).toContain('300,00');
    expect(await bakiye.locator('[data-arrow]').getAttribute('data-arrow')).toBe('up');
    expect(await registerBalance()).toBe(before - 500);

    // The register's own page shows the payment out.
    await page.goto(env.url('/finance/cashes'));
    await waitForPath(page, '/finance/cashes');
    await page
      .getByRole('row')
      .filter({ hasText: register.name! })
      .getByText(money(before - 500))
      .waitFor();

    // The list's balance is the detail's: gelir − gider.
    await page.goto(env.url('/finance/current-accounts'));
    await waitForPath(page, '/finance/current-accounts');
    await page.getByRole('row').filter({ hasText: SUPPLIER.email }).getByText(money(300)).waitFor();
  });

  it('moves with a collection and exports every student it shows', async () => {
    const rowsBefore = await get<GeneralRow[]>('/report/finance/list?page=1&limit=100000&periods=');
    // The first student of the grid's first page.
    const mine = rowsBefore[0]!;
    const student = { id: mine.id, name_lastname: mine.name_lastname };
    const paidBefore = mine.payments.reduce((sum, p) => sum + Math.round(p.price * 100), 0) / 100;

    await page.goto(env.url('/reports/payment_statements'));
    await waitForPath(page, '/reports/payment_statements');
    const gridRow = () => page.getByRole('row').filter({ hasText: student.name_lastname }).first();
    // The first page of the grid holds the first students.
    await gridRow().waitFor();
    await gridRow()
      .getByText(money(mine.registration_fee - paidBefore))
      .last()
      .waitFor();

    const paid = await callApi(
      env.services,
      'POST',
      '/payments/create',
      {
        registration_id: student.id,
        payment_method_id: cashMethod.id,
        transaction_date: new Date(Date.now() + 3 * 3600e3).toISOString().slice(0, 10),
        payment_note: 'Rapor tahsilatı',
        expiration_date: '',
        bank_id: null,
        cash_id: register.unique_id,
        price: 1234.5,
        selectedInstallments: [],
        differentPrice: true,
        invoicePermission: false,
        payment_id: companyId,
      },
      token,
    );
    expect(paid.status).toBe(200);

    // Choosing the tab again runs the report again.
    await page.getByRole('tab', { name: 'Borçlu Öğrenciler' }).click();
    await page.getByRole('tab', { name: 'Genel Rapor' }).click();
    await gridRow()
      .getByText(money(mine.registration_fee - paidBefore - 1234.5))
      .last()
      .waitFor();

    const download = page.waitForEvent('download');
    await page.getByRole('button', { name: 'Excel İndir' }).first().click();
    const saved = await download;
    expect(saved.suggestedFilename()).toMatch(/^finans_raporları_\d{8}_\d{6}\.xlsx$/);
    const file = join(mkdtempSync(join(tmpdir(), 'finans-')), 'rapor.xlsx');
    await saved.saveAs(file);
    const script = [
      'import json, sys, openpyxl',
      'wb = openpyxl.load_workbook(sys.argv[1]); ws = wb.active',
      'print(json.dumps([wb.sheetnames, [[c.value for c in r] for r in ws.iter_rows()]]))',
    ].join('\n');
    const [sheets, cells] = JSON.parse(
      execFileSync('/usr/bin/python3', ['-c', script, file], { encoding: 'utf8' }),
    ) as [string[], unknown[][]];
    expect(sheets).toEqual(['Finans Raporu']);
    const header = cells[0]!;
    expect(header.slice(0, 3)).toEqual(['', 'Adı Soyadı', '1.TAKSİT']);
    expect(header.slice(-2)).toEqual(['TOPLAM', 'KALAN']);
    const body = cells.slice(1, -1);
    const summary = cells.at(-1)!;
    const all = await get<GeneralRow[]>('/report/finance/list?page=1&limit=100000&periods=');
    // Every student, not the first ten.
    expect(body.length).toBe(all.length);
    expect(all.length).toBeGreaterThan(10);
    const kurus = (value: unknown) => Math.round(Number(value ?? 0) * 100);
    const kalan = body.map((row) => kurus(row.at(-1)));
    expect(kurus(summary.at(-1))).toBe(kalan.reduce((a, b) => a + b, 0));
    expect(kurus(summary.at(-2))).toBe(body.reduce((a, row) => a + kurus(row.at(-2)), 0));
    const exported = body.find((row) => row[1] === student.name_lastname)!;
    expect(kurus(exported.at(-1))).toBe(kurus(mine.registration_fee - paidBefore - 1234.5));
  });
});
