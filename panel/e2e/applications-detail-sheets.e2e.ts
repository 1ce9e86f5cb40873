import type { Locator, Page, Route } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { callApi, startAuthEnvironment, type AuthEnvironment } from './auth-fixture';
import { ADMIN, apiSignIn, signedInPage } from './frame-fixture';

interface Row {
  id: number;
  identity: string;
  name_lastname: string;
  address?: string;
  period?: { id: number; is_active?: boolean } | null;
  active_period?: number;
  notification_permission?: boolean;
  parent_name_lastname?: string;
  email?: string;
}

describe('registration detail sheets', () => {
  let env: AuthEnvironment;
  let page: Page;
  let token: string;
  let companyId: number;
  let students: Row[];
  let pastPeriod: number;

  const api = async <T>(path: string) => (await callApi<T>(env.services, 'GET', path, undefined, token)).body;
  const detail = (id: number) =>
    api<Row | null>(`/registration/detail?company_id=${companyId}&student_id=${id}`);

  beforeAll(async () => {
    env = await startAuthEnvironment();
    page = await signedInPage(env, ADMIN);
    const signedIn = await apiSignIn(env, ADMIN);
    token = signedIn.token;
    companyId = signedIn.user.company_id as number;
    const list = await api<{ results: { id: number }[] }>(
      `/registration/certain/list?id=${companyId}&limit=30`,
    );
    students = await Promise.all(list.results.map(async (row) => (await detail(row.id))!));
    // The demo data puts every tenth student in the past year, the first period created.
    pastPeriod = Math.min(...students.map((row) => Number(row.active_period)));
  });
  afterAll(async () => {
    await env?.close();
  });

  async function openDetail(student: Row) {
    await page.goto(env.url(`/applications/registration/detail/${student.id}`));
    await page.reload();
    await page.getByRole('heading', { name: student.name_lastname }).waitFor();
  }

  it('edits a registration in place from the details tab', async () => {
    const student = students.find((row) => row.active_period !== pastPeriod)!;
    await openDetail(student);
    await page.getByRole('button', { name: 'Düzenle', exact: true }).click();
    const sheet = page.getByRole('dialog', { name: 'Kesin Kaydı Düzenle' });
    expect(await sheet.locator('input[name="name_lastname"]').inputValue()).toBe(student.name_lastname);
    expect(await sheet.getByRole('textbox', { name: /^T\.C Kimlik Numarası/ }).inputValue()).toBe(
      student.identity,
    );

    await sheet.getByLabel('Adres').fill('');
    await sheet.getByRole('button', { name: 'Kesin Kaydı Düzenle' }).click();
    await expect.poll(() => sheet.getByRole('alert').count()).toBeGreaterThan(0);
    const address = 'Cumhuriyet Mahallesi Gül Sokak No: 7, Kadıköy';
    await sheet.getByLabel('Adres').fill(address);
    // The demo students were imported without payment terms; an edit has to complete them.
    await sheet.getByLabel('Ödeme Yöntemi').selectOption({ label: 'Nakit' });
    await sheet.locator('select[name="payment_installment"]').selectOption({ label: '3 Taksit' });
    await sheet.getByLabel('Düzenli Ödeme Günü').fill('10');
    await sheet.getByLabel('Taksit Vade Aralığı').selectOption({ label: 'Her ay' });
    await sheet.getByRole('button', { name: 'Kesin Kaydı Düzenle' }).click();
    await sheet.waitFor({ state: 'hidden' });
    await page.getByText(address).filter({ visible: true }).waitFor();

    const stored = await detail(student.id);
    expect(stored).toMatchObject({ id: student.id, address, identity: student.identity });
    expect(stored!.active_period).toBe(student.active_period);
  });

  it('renews a registration of a past period into the active one', async () => {
    const student = students.find((row) => row.active_period === pastPeriod)!;
    await openDetail(student);
    await page.getByRole('button', { name: 'Kayıt Yenile' }).click();
    const sheet = page.getByRole('dialog', { name: 'Kaydı Yenile' });
    // The student's own data stays; the period starts at the active one, the class and fee empty.
    expect(await sheet.locator('input[name="name_lastname"]').inputValue()).toBe(student.name_lastname);
    await expect
      .poll(() =>
        sheet.getByLabel('Dönem').evaluate((select: HTMLSelectElement) => select.selectedOptions[0]?.text),
      )
      .toBe('2025-2026 Eğitim Öğretim Yılı - Aktif Dönem');
    expect(await sheet.getByLabel('Sınıfı').inputValue()).toBe('');

    // The first invalid field in the form's order takes the focus, not the first plain text field.
    await sheet.getByRole('button', { name: 'Kaydı Yenile' }).click();
    await sheet.getByText('Lütfen sınıfını seçin').first().waitFor();
    await expect.poll(() => page.evaluate(() => document.activeElement?.getAttribute('name'))).toBe('class');

    await sheet.getByLabel('Dönem').selectOption({ label: '2025-2026 Eğitim Öğretim Yılı - Aktif Dönem' });
    await sheet.getByLabel('Sınıfı').selectOption({ index: 1 });
    const branch = sheet.getByLabel('Şube');
    await expect.poll(() => branch.locator('option').count()).toBeGreaterThan(1);
    await branch.selectOption({ index: 1 });
    await sheet.getByLabel('Kayıt Ücreti').fill('12000');
    await sheet.getByLabel('Adres').fill('İnönü Caddesi No: 3, Bornova');
    await sheet.getByLabel('Ödeme Yöntemi').selectOption({ label: 'Nakit' });
    await sheet.locator('select[name="payment_installment"]').selectOption({ label: '3 Taksit' });
    await sheet.getByLabel('Düzenli Ödeme Günü').fill('15');
    await sheet.getByLabel('Taksit Vade Aralığı').selectOption({ label: 'Her ay' });
    await sheet.getByLabel('İlk Taksit Ödeme Tarihi').fill('2027-02-15');
    // The plan the terms produce is on screen before saving, and it is the plan the services store.
    const preview = sheet.getByRole('table', { name: 'Ödeme Planı Önizlemesi' });
    await expect
      .poll(() => preview.locator('tbody tr').allInnerTexts())
      .toEqual([
        '1. Taksit\t15.02.2027\t4.000,00 ₺',
        '2. Taksit\t15.03.2027\t4.000,00 ₺',
        '3. Taksit\t15.04.2027\t4.000,00 ₺',
      ]);
    await sheet.getByRole('button', { name: 'Kaydı Yenile' }).click();
    await page
      .getByText(
        `${student.identity} numaralı ${student.name_lastname} kişisi başarıyla kesin kaydı yapıldı.`,
      )
      .waitFor();

    const found = await api<{ results: Row[] }>(
      `/registration/certain/list?id=${companyId}&identity=${student.identity}`,
    );
    const renewed = found.results.filter((row) => row.id !== student.id);
    expect(renewed).toHaveLength(1);
    const record = await detail(renewed[0]!.id);
    expect(record!.period).toMatchObject({ is_active: true });
    expect(await detail(student.id)).toMatchObject({ id: student.id, active_period: student.active_period });
    const plan = await api<{ installmentAmount: number; lastPaymentDate: string }[]>(
      `/payments/installment/list?company_id=${companyId}&registration_id=${renewed[0]!.id}`,
    );
    expect(plan.map((row) => [row.installmentAmount, row.lastPaymentDate])).toEqual([
      [4000, '2027-02-15'],
      [4000, '2027-03-15'],
      [4000, '2027-04-15'],
    ]);
  });

  describe('a detail that cannot be loaded', () => {
    const failures: [string, (route: Route) => Promise<void>][] = [
      ['the services answer 503', (route) => route.fulfill({ status: 503, body: 'Service Unavailable' })],
      ['the services cannot be reached', (route) => route.abort('connectionrefused')],
    ];

    it.each(failures)(
      'shows the error state with its header when %s, and loads on retry',
      async (_, fail) => {
        const student = students.find((row) => row.active_period !== pastPeriod)!;
        await page.route('**/registration/detail?*', fail);
        try {
          await page.goto(env.url(`/applications/registration/detail/${student.id}`));
          await page.reload();
          await page.getByText('Bir şeyler ters gitti.').waitFor();
          expect(await page.getByRole('heading', { name: 'Kayıt Detayı' }).isVisible()).toBe(true);
          expect(await page.getByRole('button', { name: 'Geri' }).isVisible()).toBe(true);
          expect(await page.getByText('Herhangi bir sonuç bulunamadı.').count()).toBe(0);
        } finally {
          await page.unroute('**/registration/detail?*');
        }
        await page.getByRole('button', { name: 'Tekrar Dene' }).click();
        await page.getByRole('heading', { name: student.name_lastname }).waitFor();
        expect(await page.getByText('Bir şeyler ters gitti.').count()).toBe(0);
      },
    );
  });

  describe('a tab that cannot be loaded', () => {
    /** The rows of a table other than its error row. */
    const rows = (p: Page, name: string) =>
      p.getByRole('table', { name }).locator('tbody tr').filter({ hasNotText: 'Bir şeyler ters gitti.' });
    const tabs: [string, string, (page: Page) => Locator][] = [
      ['payments', '**/registration/payments/list?*', (p) => rows(p, 'Ödemeler')],
      [
        'notes',
        '**/registration/notes/list?*',
        (p) =>
          p.getByText('Öğrenci için not bilgisi bulunmuyor.').or(p.getByRole('button', { name: 'Notu sil' })),
      ],
      [
        'participation-days',
        '**/registration/participation-days/list?*',
        (p) => p.getByText('Katılım günlerini seçin'),
      ],
      [
        'exam-analysis',
        '**/omr/exams/result/detail/all-exams-analysis?*',
        (p) => p.getByText('Sınav Verisi Bulunamadı').or(p.getByText('Ders Bazında İstatistikler')),
      ],
      ['invoices', '**/payments/gib/student/invoices?*', (p) => rows(p, 'Faturalar')],
    ];

    it.each(tabs)(
      'shows the %s tab failing as an error with a retry, not as an empty tab',
      async (tab, address, loaded) => {
        const student = students.find((row) => row.active_period !== pastPeriod)!;
        await page.route(address, (route) => route.fulfill({ status: 503, body: 'Service Unavailable' }));
        try {
          await page.goto(env.url(`/applications/registration/${tab}/${student.id}`));
          await page.reload();
          await page.getByText('Bir şeyler ters gitti.').waitFor();
          expect(await loaded(page).count()).toBe(0);
        } finally {
          await page.unroute(address);
        }
        await page.getByRole('button', { name: 'Tekrar Dene' }).click();
        await loaded(page).first().waitFor();
        expect(await page.getByText('Bir şeyler ters gitti.').count()).toBe(0);
      },
    );
  });

  describe('notification switch', () => {
    const current = () => students.filter((row) => row.active_period !== pastPeriod);
    const toggle = () => page.getByRole('switch', { name: 'Bildirim İzni' });

    it('stores the new value and shows it again after a reload', async () => {
      const student = current()[1]!;
      await openDetail(student);
      // The summary beside the switch names what each of its values is.
      const summary = page.locator('dl[aria-label="Öğrenci Özeti"]');
      expect(await summary.locator('dt').allTextContents()).toEqual([
        'Veli Adı Soyadı:',
        'Öğrenci Email Adresi:',
      ]);
      expect(await summary.locator('dd').allTextContents()).toEqual([
        student.parent_name_lastname,
        student.email,
      ]);
      const before = await toggle().isChecked();
      expect(before).toBe(student.notification_permission === true);
      await toggle().click();
      await expect.poll(async () => (await detail(student.id))!.notification_permission).toBe(!before);
      await page.reload();
      await page.getByRole('heading', { name: student.name_lastname }).waitFor();
      expect(await toggle().isChecked()).toBe(!before);
    });

    it('goes back to the stored value when the service refuses the change', async () => {
      const student = current()[2]!;
      await openDetail(student);
      const before = await toggle().isChecked();
      // Someone else deletes the registration meanwhile; the open page still shows it.
      const deleted = await callApi(
        env.services,
        'POST',
        '/registration/delete',
        { id: student.id, registration_application_id: companyId },
        token,
      );
      expect(deleted.status).toBe(200);
      await toggle().click();
      await page.getByText('Kayıt bulunamadı.').waitFor();
      await expect.poll(() => toggle().isChecked()).toBe(before);
      await expect.poll(() => toggle().isDisabled()).toBe(false);
      expect((await detail(student.id))!.notification_permission === true).toBe(before);
    });
  });

  // Last, because it stops the services this file shares.
  it('shows the error state with its header once the services are stopped', async () => {
    const student = students.find((row) => row.active_period !== pastPeriod)!;
    await env.services.stop();
    await page.goto(env.url(`/applications/registration/detail/${student.id}`));
    await page.reload();
    await page.getByText('Bir şeyler ters gitti.').waitFor({ timeout: 30_000 });
    expect(await page.getByRole('heading', { name: 'Kayıt Detayı' }).isVisible()).toBe(true);
    expect(await page.getByRole('button', { name: 'Tekrar Dene' }).isVisible()).toBe(true);
    expect(await page.getByText('Herhangi bir sonuç bulunamadı.').count()).toBe(0);
  });
});
