// A written exam for a branch with a PDF, graded for three students (a grade above 100 caught first), saved
// one row and then all at once, and locked after a reload.
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { startAuthEnvironment, type AuthEnvironment } from './auth-fixture';
import { ADMIN, signedInPage, waitForPath } from './frame-fixture';

const PDF = Buffer.from('%PDF-1.4\n1 0 obj<</Type/Catalog>>endobj\ntrailer<</Root 1 0 R>>\n%%EOF\n');
// The services refuse exam dates in the past: a week from today.
const EXAM_DATE = new Date(Date.now() + 7 * 86_400_000).toISOString().slice(0, 10);
const modal = (page: Page) => page.getByRole('dialog').or(page.getByRole('alertdialog'));

describe('general exams', () => {
  let env: AuthEnvironment;
  let page: Page;
  beforeAll(async () => {
    env = await startAuthEnvironment();
    page = await signedInPage(env, ADMIN);
  });
  afterAll(async () => {
    await env?.close();
  });

  it('creates a branch exam with a PDF, grades three students, and their rows stay locked after a reload', async () => {
    await page.goto(env.url('/general-exam/exams/list'));
    await waitForPath(page, '/general-exam/exams/list');
    await page.getByRole('button', { name: 'Sınav Oluştur' }).click();
    const dialog = page.getByRole('dialog', { name: 'Sınav Oluştur' });
    await dialog.getByLabel('Sınıf', { exact: false }).first().selectOption({ label: '9. Sınıf' });
    await dialog.getByLabel(/^Şube/).selectOption({ label: '9. Sınıf - 9-A' });
    await dialog
      .locator('input[type="file"]')
      .setInputFiles({ name: 'Yazılı Soruları.pdf', mimeType: 'application/pdf', buffer: PDF });
    await dialog.getByLabel(/^Sınav Adı/).fill('1. Dönem Matematik Yazılısı');
    await dialog.locator('.ProseMirror').click();
    await page.keyboard.type('Üniteler 1-3, klasik sorular');
    await dialog.getByLabel(/^Sınav Tarihi/).fill(EXAM_DATE);
    await dialog.getByLabel('Sınav Saati').fill('10:00');
    await dialog.getByLabel(/^Sınav Süresi/).fill('40');
    await dialog.getByRole('button', { name: 'Oluştur', exact: true }).click();
    await page.getByText('Sınav başarıyla oluşturuldu.').waitFor();
    const row = page.getByRole('row').filter({ hasText: '1. Dönem Matematik Yazılısı' });
    await row.getByText('1. Doküman').waitFor();
    await row.getByText('40 dk').waitFor();
    // A branch exam, not an individual one: the row names its class.
    await row.getByRole('cell', { name: '9. Sınıf', exact: true }).waitFor();

    await row.getByRole('button', { name: 'İşlemler' }).click();
    await page.getByRole('menuitem', { name: 'Değerlendir' }).click();
    await page.waitForURL(/#\/general-exam\/exams\/list\/\d+$/);
    await page.getByRole('heading', { name: '1. Dönem Matematik Yazılısı' }).waitFor();
    await page.getByText('Üniteler 1-3, klasik sorular').waitFor();
    await page.getByText('40 dakika').waitFor();
    const table = page.getByRole('table', { name: 'Öğrenci Değerlendirmeleri' });
    await table.getByRole('row').nth(3).waitFor();
    const students = table.getByRole('row');
    const count = (await students.count()) - 1;
    expect(count).toBeGreaterThan(3);
    const line = (i: number) => students.nth(i + 1);

    // The first row is saved on its own.
    await line(0).getByRole('spinbutton').fill('85');
    await line(0).getByPlaceholder('Değerlendirme girin').fill('Çok iyi');
    await line(0).getByRole('button', { name: /Kaydet$/ }).click();
    await modal(page).getByText('için değerlendirme kaydedilecek.').waitFor();
    await modal(page).getByRole('button', { name: 'Kaydet', exact: true }).click();
    await page.getByText('Değerlendirme başarıyla kaydedildi.').waitFor();
    await line(0).getByText('Tamamlandı').waitFor();
    expect(await line(0).getByRole('spinbutton').isDisabled()).toBe(true);

    // A grade above 100 is shown once the field is left, and stops the bulk save.
    await line(1).getByRole('spinbutton').fill('100.5');
    await line(1).getByPlaceholder('Değerlendirme girin').click();
    await line(1).getByText("Not 100'den büyük olamaz").waitFor();
    await page.getByRole('button', { name: 'Tüm Değerlendirmeleri Kaydet' }).click();
    await page.getByText('Lütfen hataları düzeltin:').waitFor();
    await line(1).getByRole('spinbutton').fill('100');
    await line(1).getByPlaceholder('Değerlendirme girin').fill('Tam puan');
    await line(2).getByRole('spinbutton').fill('72.5');

    await page.getByRole('button', { name: 'Tüm Değerlendirmeleri Kaydet' }).click();
    const confirmation = modal(page);
    await confirmation.getByText(`Notu girilmemiş ${count - 3} öğrenci atlanır`, { exact: false }).waitFor();
    await confirmation.getByText('Açıklaması boş 1 öğrencinin', { exact: false }).waitFor();
    await confirmation.getByRole('button', { name: 'Kaydet', exact: true }).click();
    await page.getByText('3 değerlendirme başarıyla kaydedildi.').waitFor();

    await page.reload();
    await table.getByRole('row').nth(3).waitFor();
    for (const [i, note] of ['85', '100', '72.5'].entries()) {
      await line(i).getByText('Tamamlandı').waitFor();
      expect(await line(i).getByRole('spinbutton').inputValue()).toBe(note);
      expect(await line(i).getByRole('spinbutton').isDisabled()).toBe(true);
      expect(await line(i).getByRole('button', { name: /Kaydet$/ }).isDisabled()).toBe(true);
      expect(await line(i).getByText('Henüz değerlendirilmedi').count()).toBe(0);
    }
    expect(await line(2).getByPlaceholder('Değerlendirme girin').inputValue()).toBe('-');
    await line(3).getByText('Beklemede').waitFor();
    await line(3).getByText('Henüz değerlendirilmedi').waitFor();
    expect(await line(3).getByRole('spinbutton').isDisabled()).toBe(false);
  });
});
