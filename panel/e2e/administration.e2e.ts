import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { callApi, signIn, startAuthEnvironment, type AuthEnvironment } from './auth-fixture';
import { ADMIN, apiSignIn, signedInPage, waitForPath } from './frame-fixture';

const confirmButton = (page: Page, name: string) =>
  page.getByRole('dialog').or(page.getByRole('alertdialog')).getByRole('button', { name, exact: true });

describe('administration: roles, users and periods', () => {
  let env: AuthEnvironment;
  let page: Page;
  beforeAll(async () => {
    env = await startAuthEnvironment();
    page = await signedInPage(env, ADMIN);
  });
  afterAll(async () => {
    await env?.close();
  });

  it('gives a new user a finance-only role; they set their password by the mailed link and see only finance', async () => {
    await page.goto(env.url('/users/permissions'));
    await waitForPath(page, '/users/permissions');
    await page.getByRole('button', { name: 'Rol Oluştur' }).click();
    let dialog = page.getByRole('dialog', { name: 'Rol Oluştur' });
    await dialog.getByLabel('Rol Adı').fill('Finans Ekibi');
    await dialog.getByLabel('Finans: tüm alanı seç').check();
    expect(await dialog.getByLabel('Bankalar: Silme').isChecked()).toBe(true);
    expect(await dialog.getByLabel('Kasalar: Ekleme').isChecked()).toBe(true);
    expect(await dialog.getByLabel('Öğrenci İşlemleri: tüm alanı seç').isChecked()).toBe(false);
    await dialog.getByRole('button', { name: 'Oluştur', exact: true }).click();
    await page.getByText('Rol başarıyla oluşturuldu.').waitFor();
    await page.getByRole('cell', { name: 'Finans Ekibi' }).waitFor();

    const email = 'gulsen.tan@ornek.com.tr';
    await page.goto(env.url('/users'));
    await waitForPath(page, '/users');
    await page.getByRole('button', { name: 'Kullanıcı Oluştur' }).click();
    dialog = page.getByRole('dialog', { name: 'Kullanıcı Oluştur' });
    await dialog.getByLabel(/^Adı/).fill('Gülşen');
    await dialog.getByLabel('Soyadı').fill('Tan');
    await dialog.getByLabel(/^Email/).fill(email);
    await dialog.getByLabel(/^Rol/).selectOption({ label: 'Finans Ekibi' });
    await dialog.getByRole('button', { name: 'Oluştur', exact: true }).click();
    await page.getByText('şifre belirleme bağlantısı email adresine gönderildi', { exact: false }).waitFor();
    await page.getByRole('cell', { name: email }).waitFor();

    const mail = (await env.services.outbox()).find((item) => item.to === email);
    const link = /\/auth\/forgot-password\?\S+/.exec(mail?.text ?? '')?.[0];
    expect(link).toBeTruthy();
    // The layout with the sidebar, as the menu tests read it.
    const user = await env.newPage(async (context) => {
      await context.addInitScript(() =>
        localStorage.setItem(
          'kelvora.appearance.v1',
          JSON.stringify({ v: 1, layout: 'demo1', container: 'auto', tourSeen: true, options: {} }),
        ),
      );
    });
    await user.goto(env.url(link!));
    await user.getByLabel('Şifre', { exact: true }).fill('Finans.Ekibi42');
    await user.getByRole('button', { name: 'Sıfırla' }).click();
    await waitForPath(user, '/auth/login');
    await signIn(user, email, 'Finans.Ekibi42');
    const nav = user.getByTestId('sidebar-nav');
    const topLevel = nav.locator(':scope > div > ul > li > :is(a, button)');
    await expect
      .poll(() => topLevel.allInnerTexts())
      .toEqual(
        ['Finans', 'Yardım Videoları', 'Sürüm Notları'].map((title) => expect.stringContaining(title)),
      );
    await nav.getByRole('button', { name: 'Finans' }).click();
    await nav.getByRole('link', { name: 'Bankalar' }).waitFor();
  });

  it('opens period "2026-2027", makes it the active one and renews a registration into it', async () => {
    await page.goto(env.url('/periods'));
    await waitForPath(page, '/periods');
    await page.getByRole('button', { name: 'Dönem Oluştur' }).click();
    const dialog = page.getByRole('dialog', { name: 'Dönem Oluştur' });
    await dialog.getByLabel('Dönem Adı').fill('2026-2027');
    await dialog.getByLabel('Başlangıç Tarihi').fill('2026-09-01');
    await dialog.getByLabel('Bitiş Tarihi').fill('2027-06-30');
    await dialog.getByRole('button', { name: 'Oluştur', exact: true }).click();
    await page.getByText('Dönem başarıyla oluşturuldu.').waitFor();
    const row = page.getByRole('row').filter({ hasText: '2026-2027' });
    await row.getByRole('button', { name: 'İşlemler' }).click();
    await page.getByRole('menuitem', { name: 'Etkin Yap' }).click();
    await confirmButton(page, 'Etkin Yap').click();
    await row.getByText('Etkin dönem').waitFor();
    await expect.poll(() => page.getByText('Etkin dönem', { exact: true }).count()).toBe(1);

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
    await page.getByRole('button', { name: 'Kayıt Yenile' }).click();
    const sheet = page.getByRole('dialog', { name: 'Kaydı Yenile' });
    await sheet.getByLabel('Dönem').selectOption({ label: '2026-2027 - Aktif Dönem' });
    await sheet.getByLabel('Sınıfı').selectOption({ index: 1 });
    const branch = sheet.getByLabel('Şube');
    await expect.poll(() => branch.locator('option').count()).toBeGreaterThan(1);
    await branch.selectOption({ index: 1 });
    await sheet.getByLabel('Kayıt Ücreti').fill('15000');
    await sheet.getByLabel('Adres').fill('Atatürk Caddesi No: 12, Üsküdar');
    await sheet.getByLabel('Ödeme Yöntemi').selectOption({ label: 'Nakit' });
    await sheet.locator('select[name="payment_installment"]').selectOption({ label: '3 Taksit' });
    await sheet.getByLabel('Düzenli Ödeme Günü').fill('15');
    await sheet.getByLabel('Taksit Vade Aralığı').selectOption({ label: 'Her ay' });
    await sheet.getByLabel('İlk Taksit Ödeme Tarihi').fill('2026-10-15');
    await sheet.getByRole('button', { name: 'Kaydı Yenile' }).click();
    await page.getByText('başarıyla kesin kaydı yapıldı.', { exact: false }).waitFor();

    // The period now holds a registration: its delete is refused with the service's reason.
    await page.goto(env.url('/periods'));
    await waitForPath(page, '/periods');
    const other = page.getByRole('row').filter({ hasText: '2025-2026' });
    await other.getByRole('button', { name: 'İşlemler' }).click();
    await page.getByRole('menuitem', { name: 'Sil' }).click();
    await confirmButton(page, 'Sil').click();
    await page.getByText('kayıt bulunduğu için dönem silinemez', { exact: false }).waitFor();
  });
});
