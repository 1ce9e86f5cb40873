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
    // Every frame's print() records what it would print in the top page instead of opening the dialog.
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
    await page.getByRole('columnheader', { name: 'Veli Telefon' }).waitFor();
    await expect.poll(() => page.getByRole('button', { name: 'Excel İndir' }).count()).toBe(0);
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

  it('opens the detail page, keeps notes, uploads into a folder and prints', async () => {
    await page.getByRole('row').filter({ hasText: NAME }).getByRole('button', { name: 'Detay' }).click();
    await page.getByRole('heading', { name: NAME }).waitFor();
    const studentPath = await page.evaluate(() => location.hash.replace(/^#/, ''));
    expect(studentPath).toMatch(/^\/applications\/registration\/detail\/\d+$/);
    await page.getByText('Her Ayın 29. Günü').filter({ visible: true }).waitFor();
    await page.getByText('0.00%').filter({ visible: true }).waitFor();

    // An unknown tab lands on the details of the same student.
    await page.goto(env.url(studentPath.replace('/detail/', '/unknown/')));
    await waitForPath(page, studentPath);
    const tabs = page.getByRole('navigation', { name: 'Kayıt sekmeleri' });
    await tabs.getByRole('link', { name: 'Sınav Analizi' }).click();
    await page.getByText('Sınav Verisi Bulunamadı').waitFor();
    await tabs.getByRole('link', { name: 'Faturalar' }).click();
    await page.getByText('Bu öğrenciye ait fatura bulunamadı.').waitFor();

    await page
      .getByRole('navigation', { name: 'Kayıt sekmeleri' })
      .getByRole('link', { name: 'Notlar' })
      .click();
    await page.getByText('Öğrenci için not bilgisi bulunmuyor.').waitFor();
    await page.getByRole('button', { name: 'Ekle', exact: true }).click();
    let dialog = page.getByRole('dialog', { name: 'Not Ekle' });
    await dialog.getByRole('button', { name: 'Ekle', exact: true }).click();
    await dialog.getByText('Not yazın.').waitFor();
    await dialog.getByLabel('Not:').fill('Veli ile görüşüldü.');
    await dialog.getByRole('button', { name: 'Ekle', exact: true }).click();
    await page.getByText('Not başarıyla oluşturuldu.').waitFor();
    await page.getByRole('button', { name: 'Notu düzenle' }).click();
    dialog = page.getByRole('dialog', { name: 'Not Düzenle' });
    await dialog.getByLabel('Not:').fill('Veli ile ikinci kez görüşüldü.');
    await dialog.getByRole('button', { name: 'Düzenle' }).click();
    await page.getByText('Veli ile ikinci kez görüşüldü.').waitFor();

    await page
      .getByRole('navigation', { name: 'Kayıt sekmeleri' })
      .getByRole('link', { name: 'Dokümanlar' })
      .click();
    await page.getByRole('button', { name: 'Klasör Oluştur' }).click();
    dialog = page.getByRole('dialog', { name: 'Yeni Klasör Oluştur' });
    await dialog.getByLabel('Klasör Adı:').fill('Belgeler');
    await dialog.getByRole('button', { name: 'Oluştur' }).click();
    await page.getByRole('button', { name: /Belgeler/ }).click();
    await page
      .getByRole('navigation', { name: 'Klasör yolu' })
      .getByRole('button', { name: 'Belgeler' })
      .waitFor();
    await page.getByRole('button', { name: 'Dosya Yükle' }).click();
    dialog = page.getByRole('dialog', { name: 'Yeni Dosya Yükle' });
    await dialog.locator('input[type=file]').setInputFiles({
      name: 'karne.pdf',
      mimeType: 'application/pdf',
      buffer: Buffer.from('%PDF-1.4 karne'),
    });
    await dialog.getByRole('button', { name: 'Yükle' }).click();
    await page.getByText('Dosya veya dosyalar başarıyla eklendi.').waitFor();
    await page.getByRole('button', { name: 'karne.pdf' }).waitFor();
    await page.getByText('1 Adet').waitFor();

    await page
      .getByRole('navigation', { name: 'Kayıt sekmeleri' })
      .getByRole('link', { name: 'Kayıt Detayları' })
      .click();
    await page.evaluate(() => ((window as unknown as { __printed: string[] }).__printed = []));
    await page.getByRole('button', { name: 'Yazdır' }).click();
    await expect
      .poll(() => page.evaluate(() => (window as unknown as { __printed?: string[] }).__printed ?? []))
      .toEqual([expect.stringContaining('Kayıt Detayları')]);

    // The contract text is stored with escaped paragraph tags and something that would run.
    const { token, user } = await apiSignIn(env, ADMIN);
    const saved = await callApi(
      env.services,
      'POST',
      '/registration/agreement/create-update',
      {
        agreement:
          '&lt;p&gt;Madde 1: Taraflar&lt;/p&gt;<p onclick="alert(1)">Madde 2</p><script>window.hacked=1</script>',
        registration_agreement_id: user.company_id,
      },
      token,
    );
    expect(saved.status).toBe(200);
    await page.reload();
    await page.getByRole('heading', { name: NAME }).waitFor();
    await page.evaluate(() => ((window as unknown as { __printed: string[] }).__printed = []));
    await page.getByRole('button', { name: 'Sözleşme', exact: true }).click();
    await expect
      .poll(() => page.evaluate(() => (window as unknown as { __printed?: string[] }).__printed?.length ?? 0))
      .toBe(1);
    const contract = await page.evaluate(() => (window as unknown as { __printed: string[] }).__printed[0]!);
    expect(contract).toContain('<p>Madde 1: Taraflar</p>');
    expect(contract).toContain('<p>Madde 2</p>');
    expect(contract).not.toContain('onclick');
    expect(contract).not.toContain('hacked');
    expect(contract).toContain('KAYIT OLACAK ÖĞRENCİNİN;');

    await page.goto(env.url('/applications/registration'));
    await page.getByLabel('T.C. Kimlik:').fill(IDENTITY);
    await page.getByRole('button', { name: 'Filtrele' }).click();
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

  it('moves a student to another branch of the institution', async () => {
    const { token, user } = await apiSignIn(env, ADMIN);
    const list = await callApi<{ results: { id: number; name_lastname: string }[] }>(
      env.services,
      'GET',
      `/registration/certain/list?id=${user.company_id}&limit=1`,
      undefined,
      token,
    );
    const student = list.body.results[0]!;
    await page.goto(env.url(`/applications/registration/detail/${student.id}`));
    await page.getByRole('heading', { name: student.name_lastname }).waitFor();
    await page.getByRole('button', { name: 'Şube Değiştir' }).click();
    const dialog = page.getByRole('dialog', { name: 'Şube Değiştir' });
    await dialog.getByRole('button', { name: 'Güncelle' }).click();
    await dialog.getByText('Kurum Şubesi zorunludur.').waitFor();
    const branches = dialog.getByLabel('Kurumun Şubeleri:');
    await expect.poll(() => branches.locator('option').count()).toBeGreaterThan(2);
    await branches.selectOption({ index: 2 });
    const classes = dialog.getByLabel('Sınıfı:');
    await expect.poll(() => classes.isEnabled()).toBe(true);
    await classes.selectOption({ index: 1 });
    await dialog.getByLabel('Şubesi:').selectOption({ index: 1 });
    await dialog.getByLabel('Dönemi:').selectOption({ index: 1 });
    await dialog.getByRole('button', { name: 'Güncelle' }).click();
    await page.getByText('Öğrenci şubesi başarıyla güncellendi').waitFor();
    await waitForPath(page, '/applications/registration');
    const moved = await callApi<{ results: unknown[] }>(
      env.services,
      'GET',
      `/registration/detail?company_id=${user.company_id}&student_id=${student.id}`,
      undefined,
      token,
    );
    expect(moved.body).toBeNull();
  });
});
