// A day of the institution's money in the browser: a register and a bank account, an income and an expense,
// a transfer between them, and the same figures on both detail pages and in the end-of-day report and its print.
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { startAuthEnvironment, type AuthEnvironment } from './auth-fixture';
import { ACCOUNTANT, signedInPage, waitForPath } from './frame-fixture';

// The seed has registers K-1, K-2 and bank accounts B-1 to B-3: the new ones take the next keys.
const CASH = 'K-3 - Yolculuk Kasası';
const BANK = 'B-4 - Etkinlik Hesabı';
const turkishNow = () => new Date(Date.now() + 3 * 3_600_000).toISOString().slice(0, 16);
const money = (text: string) => new RegExp(`${text.replace(/[.]/g, '\\.')}\\s*₺`);

async function openRowAction(page: Page, rowText: string, action: string) {
  await page.getByRole('row').filter({ hasText: rowText }).getByRole('button', { name: 'İşlemler' }).click();
  await page.getByRole('menuitem', { name: action }).click();
}

async function submitDialog(page: Page, title: string, button: string, toast: string) {
  await page.getByRole('dialog', { name: title }).getByRole('button', { name: button, exact: true }).click();
  await page.getByText(toast).first().waitFor();
}

describe('registers, bank accounts, entries, transfers and the end-of-day report', () => {
  let env: AuthEnvironment;
  let page: Page;
  beforeAll(async () => {
    env = await startAuthEnvironment();
    page = await signedInPage(env, ACCOUNTANT);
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

  it('creates a register and a bank account', async () => {
    await page.goto(env.url('/finance/cashes'));
    await waitForPath(page, '/finance/cashes');
    await page.getByRole('button', { name: 'Kasa Oluştur' }).click();
    const cash = page.getByRole('dialog', { name: 'Kasa Oluştur' });
    await cash.getByRole('button', { name: 'Oluştur', exact: true }).click();
    await cash.getByText('Kasa adı belirtin.').waitFor();
    await cash.getByLabel('Adı').fill('Yolculuk Kasası');
    await submitDialog(page, 'Kasa Oluştur', 'Oluştur', 'Kasa başarıyla oluşturuldu.');
    await page.getByRole('cell', { name: 'Yolculuk Kasası' }).waitFor();

    await page.goto(env.url('/finance/banks'));
    await waitForPath(page, '/finance/banks');
    await page.getByRole('button', { name: 'Banka Oluştur' }).click();
    const bank = page.getByRole('dialog', { name: 'Banka Oluştur' });
    await bank.getByLabel(/^Banka\s*\*?$/).selectOption({ label: 'Türkiye İş Bankası' });
    await bank.getByLabel('Hesap Adı').fill('Etkinlik Hesabı');
    await bank.getByLabel('Hesap Numarası').fill('445566');
    await bank.getByLabel('Şube').fill('Kadıköy');
    await bank.getByLabel('IBAN').fill('TR33 0006 1005 1978 6457 8413 27');
    await bank.getByRole('button', { name: 'Oluştur', exact: true }).click();
    await bank.getByText('Lütfen geçerli bir iban belirtin.').waitFor();
    await bank.getByLabel('IBAN').fill('TR33 0006 1005 1978 6457 8413 26');
    await bank.getByRole('switch').check();
    await bank.getByLabel('Blokaj Gün Sayısı').fill('366');
    await bank.getByRole('button', { name: 'Oluştur', exact: true }).click();
    await bank.getByText('Geçersiz gün sayısı girdiniz.').waitFor();
    await bank.getByLabel('Blokaj Gün Sayısı').fill('365');
    await submitDialog(page, 'Banka Oluştur', 'Oluştur', 'Banka başarıyla oluşturuldu.');
    // Pasted with spaces, stored without them.
    await page.getByRole('cell', { name: 'TR330006100519786457841326' }).waitFor();
  });

  it('enters an income into the register and an expense from the bank account', async () => {
    await page.goto(env.url('/finance/income/list'));
    await waitForPath(page, '/finance/income/list');
    const entry = async (
      type: string,
      account: 'Kasa' | 'Banka',
      label: string,
      amount: string,
      text: string,
    ) => {
      await page.getByRole('button', { name: 'Gelir/Gider Ekle' }).click();
      const dialog = page.getByRole('dialog', { name: 'Gelir/Gider Ekle' });
      await dialog.getByLabel('Tipi').selectOption({ label: type });
      await dialog.getByLabel('Kasa/Banka Seçimi').selectOption({ label: account });
      await dialog.getByLabel(new RegExp(`^${account}\\s*\\*?$`)).selectOption({ label });
      await dialog.getByLabel('İşlem Tarihi').fill(turkishNow().slice(0, 10));
      await dialog.getByLabel('İşlem Saati').fill(turkishNow().slice(11, 16));
      await dialog.getByLabel('Tutar').fill(amount);
      await dialog.getByLabel('Açıklama').fill(text.slice(0, 2));
      await dialog.getByRole('button', { name: 'Ekle', exact: true }).click();
      await dialog.getByText('Gelir/gider başlığı en az 3 karakter belirtin.').waitFor();
      await dialog.getByLabel('Açıklama').fill(text);
      await submitDialog(page, 'Gelir/Gider Ekle', 'Ekle', 'Gelir/Gider başarıyla eklendi.');
      await page.getByRole('cell', { name: text }).waitFor();
    };
    await entry('Gelir - Kantin Geliri', 'Kasa', CASH, '1000', 'Kantin hasılatı');
    await entry('Gider - Kırtasiye', 'Banka', BANK, '120,40', 'Kırtasiye alımı');
  });

  it('transfers 250,50 from the register to the bank account', async () => {
    await page.goto(env.url('/finance/transfer'));
    await waitForPath(page, '/finance/transfer');
    await page.getByRole('button', { name: 'Virman Oluştur' }).click();
    const dialog = page.getByRole('dialog', { name: 'Virman Oluştur' });
    await dialog.getByLabel(/^Kaynak\s*\*?$/).selectOption({ label: 'Kasa' });
    await dialog.getByLabel('Kaynak Kasa Seçimi').selectOption({ label: CASH });
    await dialog.getByLabel(/^Hedef\s*\*?$/).selectOption({ label: 'Banka' });
    await dialog.getByLabel('Hedef Banka Seçimi').selectOption({ label: BANK });
    await dialog.getByLabel('Tutar').fill('250,50');
    await submitDialog(page, 'Virman Oluştur', 'Oluştur', 'Virman başarıyla oluşturuldu.');
    await page.getByRole('cell', { name: 'K-3 - Yolculuk Kasası' }).waitFor();
  });

  it('shows the same figures on both detail pages, in their ledgers and cards', async () => {
    await page.goto(env.url('/finance/cashes'));
    await openRowAction(page, 'Yolculuk Kasası', 'Kasa Detayları');
    await page.getByRole('group', { name: 'Bakiye' }).getByText(money('749,50')).waitFor();
    await page.getByRole('group', { name: 'Gelir' }).getByText(money('1.000,00')).waitFor();
    await page.getByRole('group', { name: 'Gider' }).getByText(money('250,50')).waitFor();
    const incomeCard = page.getByRole('region', { name: 'Gelir / Giderler' });
    await incomeCard
      .getByText('Bakiye : ')
      .filter({ hasText: money('1.000,00') })
      .waitFor();
    const transferCard = page.getByRole('region', { name: 'Virmanlar' });
    await transferCard
      .getByText('Bakiye : ')
      .filter({ hasText: money('-250,50') })
      .waitFor();
    await page.getByRole('tab', { name: 'Virmanlar' }).click();
    const transferRow = page.getByRole('row').filter({ hasText: money('250,50') });
    await transferRow.getByText('Gider', { exact: true }).waitFor();

    await page.goto(env.url('/finance/banks'));
    await openRowAction(page, 'Etkinlik Hesabı', 'Banka Detayları');
    await page.getByRole('group', { name: 'Bakiye' }).getByText(money('130,10')).waitFor();
    await page.getByText('TR330006100519786457841326').waitFor();
    await page.getByRole('tab', { name: 'Gelir/Giderler' }).click();
    await page
      .getByRole('row')
      .filter({ hasText: money('120,40') })
      .getByText('Gider', { exact: true })
      .waitFor();
  });

  it('shows a ledger that fails to load as an error with a retry, not as an empty ledger', async () => {
    await page.goto(env.url('/finance/cashes'));
    await page.route('**/cashes/transfers/detail?*', (route) => route.fulfill({ status: 503, body: '' }));
    try {
      await openRowAction(page, 'Yolculuk Kasası', 'Kasa Detayları');
      // Opened afresh, so that the ledger read by the test before is not taken from memory.
      await page.reload();
      await page.getByRole('tab', { name: 'Virmanlar' }).click();
      await page.getByRole('tabpanel').getByText('Bir şeyler ters gitti.').waitFor();
    } finally {
      await page.unroute('**/cashes/transfers/detail?*');
    }
    await page.getByRole('tabpanel').getByRole('button', { name: 'Tekrar Dene' }).click();
    await page
      .getByRole('row')
      .filter({ hasText: money('250,50') })
      .waitFor();
    expect(await page.getByText('Bir şeyler ters gitti.').count()).toBe(0);
  });

  it('shows an online payment that fails to load as an error, and as not found once it loads', async () => {
    await page.route('**/v1/payments/list?*', (route) => route.fulfill({ status: 503, body: '' }));
    try {
      await page.goto(env.url('/finance/operations/online-details/99999999'));
      await page.reload();
      await page.getByText('Bir şeyler ters gitti.').waitFor();
      expect(await page.getByText('Ödeme bulunamadı').count()).toBe(0);
    } finally {
      await page.unroute('**/v1/payments/list?*');
    }
    await page.getByRole('button', { name: 'Tekrar Dene' }).click();
    await page.getByText('Ödeme bulunamadı').waitFor();
  });

  it('says so when a register does not exist', async () => {
    await page.goto(env.url('/finance/cashes/details/999999'));
    await page.getByText('Herhangi bir sonuç bulunamadı.').waitFor();
  });

  it('reports the day: the transfer moves the accounts but not the totals, and prints', async () => {
    await page.goto(env.url('/finance/operations/end-of-day-report'));
    await waitForPath(page, '/finance/operations/end-of-day-report');
    await page.getByRole('button', { name: 'Rapor Al' }).click();
    const report = page.getByRole('region', { name: 'Rapor' });
    await report.getByRole('cell', { name: 'Kantin hasılatı' }).waitFor();
    const totals = report.getByTestId('report-totals');
    await totals
      .locator('p')
      .filter({ hasText: 'Gün Sonu Toplam Gelir :' })
      .filter({ hasText: money('1.000,00') })
      .waitFor();
    await totals
      .locator('p')
      .filter({ hasText: 'Gün Sonu Toplam Gider :' })
      .filter({ hasText: money('120,40') })
      .waitFor();
    const cashRow = report.getByRole('row').filter({ hasText: 'Yolculuk Kasası' });
    await cashRow.getByText(money('749,50')).waitFor();
    const bankRow = report.getByRole('row').filter({ hasText: 'Etkinlik Hesabı' });
    await bankRow.getByText(money('130,10')).waitFor();

    await page.getByLabel('Bitiş Tarih').fill('2020-01-01');
    await page.getByRole('button', { name: 'Rapor Al' }).click();
    await page.getByText('Başlangıç tarihi, bitiş tarihinden büyük olamaz').waitFor();

    await page.evaluate(() => ((window as unknown as { __printed: string[] }).__printed = []));
    await page.getByRole('button', { name: 'Yazdır' }).click();
    await expect
      .poll(() => page.evaluate(() => (window as unknown as { __printed?: string[] }).__printed ?? []))
      .toEqual([expect.stringMatching(/Gün Sonu Raporu[\s\S]*Kantin hasılatı[\s\S]*Genel Toplam:/)]);
  });
});
