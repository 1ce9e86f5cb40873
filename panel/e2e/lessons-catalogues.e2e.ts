import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { callApi, startAuthEnvironment, type AuthEnvironment } from './auth-fixture';
import { ADMIN, apiSignIn, signedInPage, waitForPath } from './frame-fixture';

const confirmButton = (page: Page, name: string) =>
  page.getByRole('dialog').or(page.getByRole('alertdialog')).getByRole('button', { name, exact: true });

describe('classes, branches, lessons and staff', () => {
  let env: AuthEnvironment;
  let page: Page;
  beforeAll(async () => {
    env = await startAuthEnvironment();
    page = await signedInPage(env, ADMIN);
  });
  afterAll(async () => {
    await env?.close();
  });

  it('creates a class, a branch of it and a lesson with a short code of at most 15 characters', async () => {
    await page.goto(env.url('/lessons/classes'));
    await waitForPath(page, '/lessons/classes');
    await page.getByRole('button', { name: 'Sınıf Oluştur' }).click();
    let dialog = page.getByRole('dialog', { name: 'Sınıf Oluştur' });
    await dialog.getByRole('button', { name: 'Oluştur', exact: true }).click();
    await dialog.getByText('Sınıf adı belirtin.').waitFor();
    await dialog.getByLabel('Sınıf Adı').fill('Hazırlık Sınıfı');
    await dialog.getByRole('button', { name: 'Oluştur', exact: true }).click();
    await page.getByText('Sınıf başarıyla oluşturuldu.').waitFor();

    await page.goto(env.url('/lessons/branch'));
    await waitForPath(page, '/lessons/branch');
    await page.getByRole('button', { name: 'Şube Oluştur' }).click();
    dialog = page.getByRole('dialog', { name: 'Şube Oluştur' });
    await dialog.getByLabel('Sınıf:').selectOption({ label: 'Hazırlık Sınıfı' });
    await dialog.getByLabel('Şube Adı').fill('H-A');
    await dialog.getByRole('button', { name: 'Oluştur', exact: true }).click();
    await page.getByText('Şube başarıyla oluşturuldu.').waitFor();
    // New branches come last: on the second page of ten.
    await page.getByRole('button', { name: 'Sayfa 2' }).click();
    const row = page.getByRole('row').filter({ hasText: 'H-A' });
    await row.getByText('Hazırlık Sınıfı').waitFor();

    // The class now has a branch: its delete is refused with the service's reason.
    await page.goto(env.url('/lessons/classes'));
    await waitForPath(page, '/lessons/classes');
    const classRow = page.getByRole('row').filter({ hasText: 'Hazırlık Sınıfı' });
    await classRow.getByRole('button', { name: 'Sil', exact: true }).click();
    await page.getByText('sınıfını silmek istediğinize emin misiniz?').waitFor();
    await confirmButton(page, 'Sil').click();
    await page.getByText('"Hazırlık Sınıfı" sınıfı silinemez: 1 şube bağlı.', { exact: false }).waitFor();
    // The refused confirmation stays open until the user leaves it.
    await confirmButton(page, 'Vazgeç').click();

    await page.goto(env.url('/lessons/management'));
    await waitForPath(page, '/lessons/management');
    await page.getByRole('button', { name: 'Dersler Oluştur' }).click();
    dialog = page.getByRole('dialog', { name: 'Ders Oluştur' });
    await dialog.getByLabel('Kısa Kodu').fill('ROBOTIK-KODLAMA1');
    await dialog.getByLabel('Ders Adı').fill('Robotik Kodlama');
    await dialog.getByRole('button', { name: 'Oluştur', exact: true }).click();
    await dialog.getByText('En fazla 15 karakter belirtebilirsiniz.').waitFor();
    await dialog.getByLabel('Kısa Kodu').fill('ROBOTIK-KODLAMA');
    await dialog.getByRole('button', { name: 'Oluştur', exact: true }).click();
    await page.getByText('Ders başarıyla oluşturuldu.').waitFor();
    await page.getByRole('cell', { name: 'ROBOTIK-KODLAMA' }).waitFor();
  });

  it('adds a teacher on the staff page, who is then in the staff list as a teacher', async () => {
    await page.goto(env.url('/employees/lists'));
    await waitForPath(page, '/employees/lists');
    await page.getByRole('button', { name: 'Personel Oluştur' }).click();
    const dialog = page.getByRole('dialog', { name: 'Personel Oluştur' });
    await dialog.getByLabel(/^Adı/).fill('Nermin');
    await dialog.getByLabel('Soyadı').fill('Karaca');
    await dialog.getByLabel('T.C Kimlik Numarası').fill('10000000147');
    await dialog.getByLabel('Telefon').fill('5321112233');
    await dialog.getByLabel('Görevi').selectOption({ label: 'Öğretmen' });
    await dialog.getByLabel('Branşı').selectOption({ label: 'Fizik' });
    await dialog.getByRole('button', { name: 'Oluştur', exact: true }).click();
    await dialog.getByText('Geçerli bir T.C. kimlik numarası girin.').waitFor();
    await dialog.getByLabel('T.C Kimlik Numarası').fill('10000000146');
    await dialog.getByRole('button', { name: 'Oluştur', exact: true }).click();
    await page.getByText('Personel başarıyla oluşturuldu.').waitFor();

    const { token, user } = await apiSignIn(env, ADMIN);
    const staff = await callApi<
      { name_lastname: string; job_id: number; major_name: string; is_active: boolean }[]
    >(
      env.services,
      'GET',
      `/employees/list?company_id=${user.company_id}&page=1&limit=1000`,
      undefined,
      token,
    );
    const added = staff.body.find((row) => row.name_lastname === 'Nermin Karaca');
    expect(added).toMatchObject({ job_id: 1, major_name: 'Fizik', is_active: true });
  });
});
