import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { callApi, startAuthEnvironment, type AuthEnvironment } from './auth-fixture';
import { ADMIN, apiSignIn, signedInPage, waitForPath } from './frame-fixture';

describe('timetable documents', () => {
  let env: AuthEnvironment;
  let page: Page;
  beforeAll(async () => {
    env = await startAuthEnvironment();
    page = await signedInPage(env, ADMIN);
  });
  afterAll(async () => {
    await env?.close();
  });

  it('lists a branch document, takes a PDF in the edit dialog, refuses a picture and deletes', async () => {
    const { token, user } = await apiSignIn(env, ADMIN);
    const branches = await callApi<{ id: number; classes_id: number; name: string }[]>(
      env.services,
      'GET',
      `/classesBranch/list?company_id=${user.company_id}`,
      undefined,
      token,
    );
    const branch = branches.body[0]!;
    const created = await callApi<{ id: number }>(
      env.services,
      'POST',
      '/timetable/update',
      {
        company_id: user.company_id,
        classes_id: branch.classes_id,
        classes_branch_id: branch.id,
        document: '',
      },
      token,
    );
    expect(created.status).toBe(200);

    await page.goto(env.url('/lessons/timetable'));
    await waitForPath(page, '/lessons/timetable');
    const row = page.getByRole('row').filter({ hasText: branch.name });
    expect(await row.getByRole('button', { name: 'Program' }).isDisabled()).toBe(true);

    await row.getByRole('button', { name: 'Düzenle', exact: true }).click();
    let dialog = page.getByRole('dialog', { name: 'Ders Programı Düzenle' });
    await dialog.locator('input[type=file]').setInputFiles({
      name: 'resim.pdf',
      mimeType: 'application/pdf',
      buffer: Buffer.from('GIF89a'),
    });
    await dialog.getByRole('button', { name: 'Düzenle', exact: true }).click();
    await page.getByText('yalnızca PDF ve Word dokümanları yüklenebilir', { exact: false }).waitFor();
    await dialog.locator('input[type=file]').setInputFiles({
      name: 'program.pdf',
      mimeType: 'application/pdf',
      buffer: Buffer.from('%PDF-1.4 haftalık program'),
    });
    await dialog.getByRole('button', { name: 'Düzenle', exact: true }).click();
    await page.getByText('Ders programı başarıyla güncellendi.').waitFor();
    await row.getByRole('button', { name: 'Program' }).and(page.locator(':enabled')).waitFor();

    await row.getByRole('button', { name: 'Sil', exact: true }).click();
    dialog = page.getByRole('alertdialog').or(page.getByRole('dialog'));
    await dialog.getByText('Ders programını silmek istediğinize emin misiniz?').waitFor();
    await dialog.getByRole('button', { name: 'Sil', exact: true }).click();
    await page.getByText('Ders programı başarıyla silindi.').waitFor();
    await row.waitFor({ state: 'detached' });
  });
});
