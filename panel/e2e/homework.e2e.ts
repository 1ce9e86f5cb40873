import { execFile } from 'node:child_process';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { callApi, startAuthEnvironment, type AuthEnvironment } from './auth-fixture';
import { ADMIN, apiSignIn, signedInPage, waitForPath } from './frame-fixture';

const run = promisify(execFile);
const repoRoot = fileURLToPath(new URL('../../', import.meta.url));
const studentApp = join(repoRoot, 'services/tests/tools/student-app.mjs');
const PDF = Buffer.from('%PDF-1.4\n1 0 obj<</Type/Catalog>>endobj\ntrailer<</Root 1 0 R>>\n%%EOF\n');
const modal = (page: Page) => page.getByRole('dialog').or(page.getByRole('alertdialog'));

describe('homework', () => {
  let env: AuthEnvironment;
  let page: Page;
  beforeAll(async () => {
    env = await startAuthEnvironment();
    page = await signedInPage(env, ADMIN);
  });
  afterAll(async () => {
    await env?.close();
  });

  it('creates a branch homework with a PDF, shows the sent work on its detail page and grades three with notices', async () => {
    await page.goto(env.url('/homework/lists'));
    await waitForPath(page, '/homework/lists');
    await page.getByRole('button', { name: 'Ödev Oluştur' }).click();
    const dialog = page.getByRole('dialog', { name: 'Ödev Oluştur' });
    await dialog.getByLabel('Sınıf', { exact: false }).first().selectOption({ label: '9. Sınıf' });
    await dialog.getByLabel(/^Şube/).selectOption({ label: '9. Sınıf - 9-A' });
    await dialog.getByLabel(/^Ders/).selectOption({ label: 'Matematik' });
    await dialog
      .locator('input[type="file"]')
      .setInputFiles({ name: 'Föy 1.pdf', mimeType: 'application/pdf', buffer: PDF });
    await dialog.locator('.ProseMirror').click();
    await page.keyboard.type('Sayfa 10-12 arası sorular');
    const due = new Date(Date.now() + 7 * 86_400_000).toISOString().slice(0, 10);
    await dialog.getByLabel(/^Ödev Bitiş Tarihi/).fill(due);
    await dialog.getByLabel('Ödev Bitiş Saati').fill('17:00');
    await dialog.getByRole('button', { name: 'Oluştur', exact: true }).click();
    await modal(page).getByRole('button', { name: 'Oluştur ve Gönder' }).click();
    await page.getByText('Ödev başarıyla oluşturuldu.').waitFor();
    await page.getByText('1. Doküman').first().waitFor();
    await page.getByRole('button', { name: 'Detaylar' }).first().click();
    await page
      .getByRole('dialog', { name: 'Ödev Detayları' })
      .getByText('Sayfa 10-12 arası sorular')
      .waitFor();
    await page.keyboard.press('Escape');

    // Three students send their work from the student application.
    const { token, user } = await apiSignIn(env, ADMIN);
    const homeworks = await callApi<{ results: { id: number; classes_branch_id: number }[] }>(
      env.services,
      'GET',
      `/homeworks/list?company_id=${user.company_id}&page=1&limit=10`,
      undefined,
      token,
    );
    const homework = homeworks.body.results[0]!;
    const roll = await callApi<{ id: number }[]>(
      env.services,
      'POST',
      '/examination/list',
      {
        classes_branch: homework.classes_branch_id,
        examination_date: '2026-12-14',
        company_id: user.company_id,
      },
      token,
    );
    const senders = roll.body.slice(0, 3);
    for (const student of senders) {
      const detail = await callApi<{ identity: string }>(
        env.services,
        'GET',
        `/registration/detail?company_id=${user.company_id}&student_id=${student.id}`,
        undefined,
        token,
      );
      await run(process.execPath, [
        studentApp,
        '--api',
        env.services.apiUrl,
        '--ca',
        join(env.services.dataDir, 'tls/ca.pem'),
        '--password-file',
        join(env.services.dataDir, 'seed-students.json'),
        '--identity',
        detail.body.identity,
        '--homework',
        String(homework.id),
      ]);
    }

    await page.goto(env.url('/homework/evaluation'));
    await waitForPath(page, '/homework/evaluation');
    const row = page
      .getByRole('row')
      .filter({ hasText: String(homework.id) })
      .first();
    await row.getByRole('button', { name: 'Detay' }).click();
    await waitForPath(page, `/homework/detail/${homework.id}`);
    await page.getByText('Değerlendirme Tamamlanmadı.').waitFor();
    await page.getByText('Sayfa 10-12 arası sorular').waitFor();
    await page.getByRole('button', { name: 'Gönderilen Ödevler (3)' }).click();
    const sent = page.getByRole('dialog', { name: 'Gönderilen Ödevler' });
    await expect.poll(() => sent.getByText('1. Doküman').count()).toBe(3);
    await page.keyboard.press('Escape');
    await page.getByRole('link', { name: 'Değerlendir', exact: true }).click();
    const table = page.getByRole('table', { name: 'Öğrenciler' });
    await table.getByRole('row').nth(1).waitFor();
    await expect.poll(() => table.getByText('1. Doküman').count()).toBe(3);
    const grades = ['85', '-2.5', '100'];
    for (const [i, grade] of grades.entries()) {
      await table
        .getByRole('row')
        .nth(i + 1)
        .getByRole('textbox')
        .first()
        .fill(grade);
    }
    const before = (await env.services.outbox()).length;
    await page.getByRole('button', { name: 'Değerlendirmeyi Tamamla' }).click();
    const check = page.getByRole('dialog', { name: 'Ödev Değerlendirme Kontrol' });
    await check.getByRole('switch', { name: 'Veli bilgilendirilsin mi?' }).waitFor();
    await check.getByRole('button', { name: 'Değerlendirmeyi tamamla' }).click();
    await modal(page).getByRole('button', { name: 'Tamamla ve Gönder' }).click();
    await page.getByText('Ödev değerlendirme başarıyla gerçekleştirildi.').waitFor();
    // Back on the detail page, which now reads the homework as graded.
    await waitForPath(page, `/homework/detail/${homework.id}`);
    await page.getByText('Değerlendirildi.', { exact: true }).waitFor();
    const notices = (await env.services.outbox()).slice(0, (await env.services.outbox()).length - before);
    for (const grade of grades)
      expect(notices.some((item) => item.text.includes(`Matematik ödevinden ${grade} notunu aldı`))).toBe(
        true,
      );
  });
});
