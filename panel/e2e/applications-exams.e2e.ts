import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { startAuthEnvironment, type AuthEnvironment } from './auth-fixture';
import { ADMIN, signedInPage, waitForPath } from './frame-fixture';

const dayFromToday = (days: number) => new Date(Date.now() + days * 86_400_000).toISOString().slice(0, 10);

describe('exam applications', () => {
  let env: AuthEnvironment;
  let page: Page;
  beforeAll(async () => {
    env = await startAuthEnvironment();
    page = await signedInPage(env, ADMIN);
  });
  afterAll(async () => {
    await env?.close();
  });

  it('refuses a session dated yesterday and creates one dated today', async () => {
    await page.goto(env.url('/applications/exam/sessions'));
    await waitForPath(page, '/applications/exam/sessions');
    await page.getByRole('button', { name: 'Oluştur', exact: true }).click();
    const dialog = page.getByRole('dialog', { name: 'Sınav Oturumu Oluştur' });
    await dialog.getByLabel('Oturum Adı').fill('Deneme Oturumu');
    await dialog.getByLabel('Oturum Tarihi').fill(dayFromToday(-1));
    await dialog.getByLabel('Oturum Saati').fill('09:30');
    await dialog.getByRole('button', { name: 'Oluştur', exact: true }).click();
    await dialog.getByText('Oturum tarihini geçmiş bir tarih belirtemezsiniz.').waitFor();
    await dialog.getByLabel('Oturum Tarihi').fill(dayFromToday(0));
    await dialog.getByRole('button', { name: 'Oluştur', exact: true }).click();
    await page.getByText('Sınav oturumu başarıyla oluşturuldu.').waitFor();
    await page.getByRole('cell', { name: 'Deneme Oturumu' }).waitFor();
  });

  it('lists applications with and without a session and deletes one', async () => {
    await page.goto(env.url('/applications/exam/list'));
    await waitForPath(page, '/applications/exam/list');
    await page.getByText('Bursluluk Sınavı Tarih: 13.06.2027 Saat: 10:00').first().waitFor();
    const withoutSession = page.getByRole('row').filter({ hasText: 'Mustafa Şahin' });
    await expect.poll(() => withoutSession.getByText('-', { exact: true }).count()).toBe(1);
    await withoutSession.getByRole('button', { name: 'Sil', exact: true }).click();
    await page
      .getByText('Mustafa Şahin kişisinin sınav başvurusunu silmek istediğinize emin misiniz?')
      .waitFor();
    await page
      .getByRole('dialog')
      .or(page.getByRole('alertdialog'))
      .getByRole('button', { name: 'Sil' })
      .click();
    await page.getByText('Sınav başvurusu başarıyla silindi.').waitFor();
    await expect.poll(() => page.getByRole('row').filter({ hasText: 'Mustafa Şahin' }).count()).toBe(0);
  });

  it('creates an exam record with its identity rules', async () => {
    await page.goto(env.url('/applications/exam/records'));
    await waitForPath(page, '/applications/exam/records');
    await page.getByRole('button', { name: 'Kayıt Oluştur' }).click();
    const dialog = page.getByRole('dialog', { name: 'Sınav Kaydı Oluştur' });
    await dialog.getByLabel('Adı Soyadı:').fill('Ayşe Yıldız');
    await dialog.getByLabel('T.C. Kimlik Numarası:').fill('1234');
    await dialog.getByRole('button', { name: 'Ekle' }).click();
    await dialog.getByText('Minimum 11 karakter girin').waitFor();
    await dialog.getByLabel('T.C. Kimlik Numarası:').fill('10000000146');
    await dialog.getByRole('button', { name: 'Ekle' }).click();
    await page.getByText('Sınav kaydı başarıyla oluşturuldu.').waitFor();
    await page.getByRole('cell', { name: '10000000146' }).waitFor();
  });
});
