import { execFileSync } from 'node:child_process';
import { mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { callApi, startAuthEnvironment, type AuthEnvironment } from './auth-fixture';
import { ADMIN, apiSignIn, signedInPage, waitForPath } from './frame-fixture';

/** Reads a workbook with openpyxl, a reader that is not ours. */
function readWorkbook(file: string): { title: string; rows: unknown[][] } {
  const script =
    'import json,sys,openpyxl\n' +
    'ws=openpyxl.load_workbook(sys.argv[1]).active\n' +
    'print(json.dumps({"title":ws.title,"rows":[list(r) for r in ws.iter_rows(values_only=True)]},default=str))';
  return JSON.parse(execFileSync('/usr/bin/python3', ['-c', script, file], { encoding: 'utf8' })) as {
    title: string;
    rows: unknown[][];
  };
}

const IDENTITY = '40123456789';
const NAME = 'Defne Yücel';

async function openTab(page: Page, name: string) {
  await page.getByRole('tab', { name }).click();
}

describe('registration list', () => {
  let env: AuthEnvironment;
  let page: Page;
  beforeAll(async () => {
    env = await startAuthEnvironment();
    page = await signedInPage(env, ADMIN);
  });
  afterAll(async () => {
    await env?.close();
  });

  it('creates a pre-registration from the side sheet and finds it in the pre tab', async () => {
    await page.goto(env.url('/applications/registration'));
    await waitForPath(page, '/applications/registration');
    await openTab(page, 'Ön Kayıt');
    await expect.poll(() => page.evaluate(() => location.hash)).toContain('tabState%5Bkey%5D=pre');
    await page.getByRole('button', { name: 'Ön Kayıt Oluştur', exact: true }).click();
    const sheet = page.getByRole('dialog', { name: 'Ön Kayıt Oluştur' });
    await sheet.getByRole('button', { name: 'Ön Kayıt oluştur', exact: true }).click();
    await expect.poll(() => sheet.getByText('T.C Kimlik numarası zorunludur.').count()).toBe(1);
    await expect.poll(() => sheet.getByText('Lütfen sınıfını seçin').count()).toBe(1);

    await sheet.getByLabel('T.C Kimlik Numarası').fill(`${IDENTITY}99`);
    expect(await sheet.getByLabel('T.C Kimlik Numarası').inputValue()).toBe(`${IDENTITY}9`.slice(0, 11));
    await sheet.getByLabel('T.C Kimlik Numarası').fill(IDENTITY);
    await sheet.getByLabel('Adı Soyadı').fill(NAME);
    await sheet.getByLabel('Doğum Tarihi').fill('2013-03-14');
    await sheet.getByRole('button', { name: 'Email Oluştur' }).click();
    await expect
      .poll(() => sheet.getByLabel('Email').inputValue())
      .toBe('defne.yucel@ogrenci.kelvora.com.tr');
    await sheet.getByLabel('Telefon Numarası').fill('0532 765 43 21');
    const classes = sheet.getByLabel('Sınıfı');
    await classes.selectOption({ index: 1 });
    await sheet.getByRole('button', { name: 'Ön Kayıt oluştur', exact: true }).click();
    await page.getByText(`${IDENTITY} numaralı ${NAME} kişisi başarıyla ön kaydı yapıldı.`).waitFor();
    await page.getByRole('cell', { name: NAME }).waitFor();
  });

  it('filters, then switching tabs drops the filters from the address', async () => {
    await page.getByLabel('T.C. Kimlik:').fill(IDENTITY);
    await page.getByRole('button', { name: 'Filtrele' }).click();
    await expect.poll(() => page.evaluate(() => location.hash)).toContain(`identity=${IDENTITY}`);
    await expect.poll(() => page.getByRole('cell', { name: NAME }).count()).toBe(1);
    await openTab(page, 'Silinen Kayıtlar');
    await expect
      .poll(() => page.evaluate(() => location.hash))
      .toBe('#/applications/registration?tabState%5Bkey%5D=deleted');
    expect(await page.getByRole('button', { name: 'Excel İndir' }).count()).toBe(0);
  });

  it('exports the definite tab as a spreadsheet another reader opens', async () => {
    await openTab(page, 'Kesin Kayıt');
    await expect.poll(() => page.evaluate(() => location.hash)).toBe('#/applications/registration');
    await page.getByRole('columnheader', { name: 'Dönem' }).waitFor();
    const [download] = await Promise.all([
      page.waitForEvent('download'),
      page.getByRole('button', { name: 'Excel İndir' }).click(),
    ]);
    expect(download.suggestedFilename()).toMatch(/^kayit-basvurulari_\d{8}_\d{6}\.xlsx$/);
    const file = join(mkdtempSync(join(tmpdir(), 'kelvora-export-')), download.suggestedFilename());
    await download.saveAs(file);
    const workbook = readWorkbook(file);
    expect(workbook.title).toBe('Kesin Kayıt');
    expect(workbook.rows[0]).toEqual([
      'Öğrenci No',
      'T.C. Kimlik Numarası',
      'Adı Soyadı',
      'Email',
      'Doğum Tarihi',
      'Telefon',
      'Sınıfı',
      'Dönem',
      'Kayıt Tarihi',
    ]);
    expect(workbook.rows.length).toBeGreaterThan(1);
    await page.getByText('Excel başarıyla indirildi.').waitFor();
  });

  it('converts the pre-registration with a three-instalment plan and lists it as definite', async () => {
    await openTab(page, 'Ön Kayıt');
    await page.getByLabel('T.C. Kimlik:').fill(IDENTITY);
    await page.getByRole('button', { name: 'Filtrele' }).click();
    const row = page.getByRole('row').filter({ hasText: NAME });
    await row.getByRole('button', { name: 'Kesin Kayıt', exact: true }).click();
    const sheet = page.getByRole('dialog', { name: 'Kesin Kayıt Oluştur' });
    expect(await sheet.getByRole('textbox', { name: /^T\.C Kimlik Numarası/ }).inputValue()).toBe(IDENTITY);
    await sheet.getByLabel('Dönem').selectOption({ label: '2025-2026 Eğitim Öğretim Yılı - Aktif Dönem' });
    const branch = sheet.getByLabel('Şube');
    await expect.poll(() => branch.locator('option').count()).toBeGreaterThan(1);
    await branch.selectOption({ index: 1 });
    await sheet.getByLabel('Kayıt Ücreti').fill('10000');
    await sheet.getByLabel('Adres').fill('Atatürk Bulvarı No: 12, Çankaya');
    await sheet.getByLabel('Ödeme Yöntemi').selectOption({ label: 'Nakit' });
    await sheet.locator('select[name="payment_installment"]').selectOption({ label: '3 Taksit' });
    await sheet.getByLabel('Düzenli Ödeme Günü').fill('30');
    await sheet.getByRole('button', { name: 'Kesin Kayıt Oluştur' }).click();
    await sheet.getByText('Geçersiz gün').waitFor();
    await sheet.getByLabel('Düzenli Ödeme Günü').fill('29');
    await sheet.getByLabel('Taksit Vade Aralığı').selectOption({ label: 'Her ay' });
    await sheet.getByLabel('İlk Taksit Ödeme Tarihi').fill('2027-01-29');
    await sheet.getByRole('button', { name: 'Kesin Kayıt Oluştur' }).click();
    await page.getByText(`${IDENTITY} numaralı ${NAME} kişisi başarıyla kesin kaydı yapıldı.`).waitFor();

    await openTab(page, 'Kesin Kayıt');
    await page.getByLabel('T.C. Kimlik:').fill(IDENTITY);
    await page.getByRole('button', { name: 'Filtrele' }).click();
    await page.getByRole('cell', { name: NAME }).waitFor();

    const { token, user } = await apiSignIn(env, ADMIN);
    const list = await callApi<{ results: { id: number }[] }>(
      env.services,
      'GET',
      `/registration/certain/list?id=${user.company_id}&identity=${IDENTITY}`,
      undefined,
      token,
    );
    const plan = await callApi<{ installmentAmount: number; lastPaymentDate: string }[]>(
      env.services,
      'GET',
      `/payments/installment/list?company_id=${user.company_id}&registration_id=${list.body.results[0]!.id}`,
      undefined,
      token,
    );
    expect(plan.body.map((r) => [r.installmentAmount, r.lastPaymentDate])).toEqual([
      [3333.33, '2027-01-29'],
      [3333.33, '2027-02-28'],
      [3333.34, '2027-03-29'],
    ]);
  });

  it('deletes the registration after confirmation and lists it among the deleted', async () => {
    const row = page.getByRole('row').filter({ hasText: NAME });
    await row.getByRole('button', { name: 'Sil', exact: true }).click();
    const dialog = page.getByRole('alertdialog').or(page.getByRole('dialog'));
    await dialog
      .getByText(`${IDENTITY} T.C. kimlik numaralı ${NAME} kişisini silmek istediğinize emin misiniz?`)
      .waitFor();
    await dialog.getByRole('button', { name: 'Sil' }).click();
    await page.getByText(`${IDENTITY} numaralı ${NAME} kişisi başarıyla silindi.`).waitFor();
    await openTab(page, 'Silinen Kayıtlar');
    await page.getByLabel('T.C. Kimlik:').fill(IDENTITY);
    await page.getByRole('button', { name: 'Filtrele' }).click();
    await page.getByRole('cell', { name: NAME }).waitFor();
  });
});
