// Electronic-archive invoices in the browser against the services and the tax-portal stand-in: the portal
// sign-in saved under account settings, the portal profile, a collection drafted with the invoice switch on,
// signing with the code from the portal's outbox, the XML and ZIP read back with readers that are not ours,
// cancelling, and a collection refused while the portal is down with no balance moved.
import { spawnSync } from 'node:child_process';
import { mkdtemp, readFile, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { callApi, startAuthEnvironment, toasts, type AuthEnvironment } from './auth-fixture';
import { ADMIN, apiSignIn, signedInPage, waitForPath } from './frame-fixture';
import { startTaxPortal, taxPortalArgs, type TaxPortal } from './support/tax-portal';

interface Lookup {
  id: number;
  is_active?: boolean;
  is_cash?: boolean;
  classes_id?: number;
  number_of_installments?: number;
  unique_id?: string;
  bakiye?: number;
}
interface PortalInvoice {
  ettn: string;
  aliciAdi: string;
  onayDurumu: string;
  payable: number;
}

const STUDENT = 'Fatura Deniz Yolcu';
const PORTAL_USER = '55556666';
const PORTAL_PASSWORD = 'Portal-Sifre-2468';

// A valid identity number from nine leading digits.
function identityNumber(nine: string): string {
  const d = nine.split('').map(Number);
  const tenth =
    ((((d[0]! + d[2]! + d[4]! + d[6]! + d[8]!) * 7 - (d[1]! + d[3]! + d[5]! + d[7]!)) % 10) + 10) % 10;
  const eleventh = (d.reduce((a, b) => a + b, 0) + tenth) % 10;
  return `${nine}${tenth}${eleventh}`;
}

const python = (script: string, input: Buffer | string) => {
  const run = spawnSync('python3', ['-c', script], { input });
  if (run.status !== 0) throw new Error(String(run.stderr));
  return String(run.stdout).trim();
};

describe('e-archive invoices through the tax portal', () => {
  let env: AuthEnvironment;
  let portal: TaxPortal;
  let page: Page;
  let token: string;
  let companyId: number;
  let register: string;
  let downloads: string;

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
  const issuedRow = () => page.getByRole('row').filter({ hasText: STUDENT });
  const rowAction = async (name: string) => {
    await issuedRow().getByRole('button', { name: 'İşlemler' }).click();
    await page.getByRole('menuitem', { name, exact: true }).click();
  };

  beforeAll(async () => {
    env = await startAuthEnvironment({ extraArgs: taxPortalArgs() });
    portal = await startTaxPortal(env.services.dataDir, env.services.caPem);
    await portal.control('/_local/users', { userid: PORTAL_USER, sifre: PORTAL_PASSWORD });
    downloads = await mkdtemp(join(tmpdir(), 'kelvora-earchive-'));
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
        identity: identityNumber('246813579'),
        name_lastname: STUDENT,
        date_of_birth: '2012-04-05',
        email: 'fatura@ornek.com.tr',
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
    page = await signedInPage(env, ADMIN);
  });
  afterAll(async () => {
    await portal?.stop();
    await env?.close();
    if (downloads) await rm(downloads, { recursive: true, force: true });
  });

  // The first unpaid instalment is ticked for the collection.
  const collect = async (instalment: number) => {
    await page.goto(env.url('/finance/operations/create'));
    await waitForPath(page, '/finance/operations/create');
    await page.getByRole('combobox').first().fill(STUDENT);
    await page.getByRole('option', { name: new RegExp(STUDENT) }).click();
    await page.getByRole('checkbox', { name: `${instalment}. Taksit` }).waitFor();
    await page.getByLabel(/^Ödeme Yöntemi:/).selectOption({ label: 'Nakit' });
    await page.getByLabel(/^Kasa/).selectOption({ index: 1 });
    await page.getByRole('textbox', { name: /^Not/ }).fill('Eylül taksiti');
    const invoice = page.getByRole('switch', { name: 'Otomatik e-Arşiv taslak fatura oluşturulsun.' });
    await expect.poll(() => invoice.isEnabled()).toBe(true);
    await invoice.check();
    await page.getByText(/taslak oluşturulamazsa ödeme kaydedilmez/).waitFor();
    await page.getByRole('button', { name: 'Oluştur', exact: true }).click();
  };

  it('keeps the portal sign-in under account settings and edits the portal profile', async () => {
    await page.goto(env.url('/account/settings'));
    await page.getByLabel(/^GİB Kullanıcı Kodu/).fill(PORTAL_USER);
    await page.getByLabel(/^GİB Şifresi/).fill('yanlis-sifre');
    await page.getByRole('button', { name: 'Kaydet ve Doğrula' }).click();
    await toasts(page).filter({ hasText: 'kullanıcı kodunu veya şifreyi kabul etmedi' }).first().waitFor();
    await page.getByLabel(/^GİB Şifresi/).fill(PORTAL_PASSWORD);
    await page.getByRole('button', { name: 'Kaydet ve Doğrula' }).click();
    await page.getByText(`Doğrulandı: ${PORTAL_USER}`).waitFor();

    await page.goto(env.url('/finance/operations/e-arsiv'));
    await page.getByRole('button', { name: 'Kurum Bilgileri' }).click();
    const website = page.getByLabel('Web Site', { exact: true });
    await expect
      .poll(() => page.getByLabel('Başlık', { exact: true }).inputValue())
      .toBe('Deneme Eğitim Kurumları A.Ş.');
    await website.fill('https://okul.ornek.com.tr');
    await page.getByRole('button', { name: 'Güncelle' }).click();
    await page.getByText('E-Arşiv kurum bilgileri başarıyla güncellendi.').first().waitFor();
    await page.getByRole('button', { name: 'Kurum Bilgileri' }).click();
    await expect.poll(() => website.inputValue()).toBe('https://okul.ornek.com.tr');
    await page.keyboard.press('Escape');

    // A profile that cannot be read offers a retry, and no update that would send the edited fields alone.
    await page.route('**/payments/gib/company/info?*', (route) => route.fulfill({ status: 503, body: '' }));
    try {
      await page.reload();
      await page.getByRole('button', { name: 'Kurum Bilgileri' }).click();
      const sheet = page.getByRole('dialog', { name: 'E-Arşiv Kurum Bilgileri' });
      await sheet.getByText('Bir şeyler ters gitti.').waitFor();
      expect(await sheet.getByRole('button', { name: 'Güncelle' }).isDisabled()).toBe(true);
    } finally {
      await page.unroute('**/payments/gib/company/info?*');
    }
    await page.getByRole('button', { name: 'Tekrar Dene' }).click();
    await expect.poll(() => website.inputValue()).toBe('https://okul.ornek.com.tr');
    expect(await page.getByRole('button', { name: 'Güncelle' }).isDisabled()).toBe(false);
    await page.keyboard.press('Escape');
  });

  it('drafts the invoice of a collection, signs it with the code from the outbox and reads its documents', async () => {
    await collect(1);
    await page.getByText('Ödeme başarıyla oluşturuldu.').first().waitFor();
    const [draft] = (await portal.control<PortalInvoice[]>('/_local/state')).filter(
      (inv) => inv.aliciAdi === 'Fatura Deniz',
    );
    expect(draft).toMatchObject({ onayDurumu: 'Onaylanmadı', payable: 100000 });

    await page.goto(env.url('/finance/operations/e-arsiv'));
    await issuedRow().getByText('Onaylanmadı').waitFor();
    await rowAction('İmzala');
    await page.getByText('İmzalama için sms gönderildi.').first().waitFor();
    const [sms] = await portal.control<{ code: string }[]>('/_local/outbox');
    await page.getByLabel(/^SMS Kodu/).fill(sms!.code);
    await page.getByRole('button', { name: 'İmzala', exact: true }).click();
    await page.getByText('Fatura başarıyla imzalandı.').first().waitFor();
    await issuedRow().getByText('Onaylandı').waitFor();

    await rowAction('XML');
    const frame = page.frameLocator('[data-testid="preview-frame"]');
    const xml = (await frame.locator('pre').textContent()) ?? '';
    const fields = python(
      `import sys, xml.etree.ElementTree as ET
ns = {'cbc': 'urn:oasis:names:specification:ubl:schema:xsd:CommonBasicComponents-2',
      'cac': 'urn:oasis:names:specification:ubl:schema:xsd:CommonAggregateComponents-2'}
root = ET.fromstring(sys.stdin.buffer.read())
print(root.find('cbc:ProfileID', ns).text, root.find('cbc:UUID', ns).text,
      root.find('cac:LegalMonetaryTotal/cbc:PayableAmount', ns).text)`,
      xml,
    );
    expect(fields).toBe(`EARSIVFATURA ${draft!.ettn} 1000.00`);
    await page.keyboard.press('Escape');

    const [download] = await Promise.all([page.waitForEvent('download'), rowAction('ZIP')]);
    expect(download.suggestedFilename()).toBe(`${draft!.ettn}.zip`);
    const saved = join(downloads, 'fatura.zip');
    await download.saveAs(saved);
    const listing = spawnSync('unzip', ['-Z1', saved], { encoding: 'utf8' });
    expect(listing.stdout.trim().split('\n').sort()).toEqual([`${draft!.ettn}.html`, `${draft!.ettn}.xml`]);
    expect((await readFile(saved)).subarray(0, 2).toString()).toBe('PK');
  });

  it('cancels the signed invoice, which stays listed as cancelled', async () => {
    await rowAction('İptal Et');
    await page.getByLabel(/^Fatura İptal Nedeni/).fill('Yanlış tutar');
    await page.getByRole('button', { name: 'İptal Et', exact: true }).click();
    await page.getByText('Fatura başarıyla iptal edildi.').first().waitFor();
    await issuedRow().getByText('İptal Edildi').waitFor();
  });

  it('refuses a collection with the switch on while the portal is down, and no balance moves', async () => {
    const before = await balance();
    const drafts = (await portal.control<PortalInvoice[]>('/_local/state')).length;
    await portal.control('/_local/fail', { mode: 'maintenance', commands: ['EARSIV_PORTAL_FATURA_OLUSTUR'] });
    await collect(2);
    await toasts(page).filter({ hasText: 'GİB e-Arşiv portalı şu anda hizmet vermiyor' }).first().waitFor();
    await portal.control('/_local/fail', { mode: 'none' });
    expect(await balance()).toBe(before);
    expect((await portal.control<PortalInvoice[]>('/_local/state')).length).toBe(drafts);
    // The form kept what was typed.
    expect(await page.getByRole('textbox', { name: /^Not/ }).inputValue()).toBe('Eylül taksiti');
  });
});
