import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { callApi, startAuthEnvironment, type AuthEnvironment } from './auth-fixture';
import { ADMIN, apiSignIn, signedInPage, waitForPath } from './frame-fixture';

const BRANCH = '9. Sınıf - 9-A';
const DAY = '2026-12-14';

const modal = (page: Page) => page.getByRole('dialog').or(page.getByRole('alertdialog'));

describe('attendance', () => {
  let env: AuthEnvironment;
  let page: Page;
  let listed = 0;
  beforeAll(async () => {
    env = await startAuthEnvironment();
    page = await signedInPage(env, ADMIN);
    await page.goto(env.url('/lessons/examination'));
    await waitForPath(page, '/lessons/examination');
  });
  afterAll(async () => {
    await env?.close();
  });

  it('takes a roll call of a branch with two absent students and notifies their parents', async () => {
    await page.getByRole('button', { name: 'Filtrele' }).click();
    await page.getByText('Lütfen şube belirtin').waitFor();
    await page.getByText('Lütfen tarih belirtin.').waitFor();
    await page.getByLabel('Şube:').selectOption({ label: BRANCH });
    await page.getByLabel('Tarih:').fill(DAY);
    await page.getByRole('button', { name: 'Filtrele' }).click();
    const table = page.getByRole('table', { name: 'Yoklama listesi' });
    await table.getByRole('row').nth(1).waitFor();
    listed = (await table.getByRole('row').count()) - 1;
    expect(listed).toBeGreaterThan(3);
    const rows = table.getByRole('row');
    await rows.nth(1).getByRole('checkbox').check();
    await rows.nth(2).getByRole('checkbox').check();
    await page.getByText('2 Öğrenci seçildi.').waitFor();
    await page.getByText('2 öğrenciye bildirim gönderilecek.').waitFor();
    const before = (await env.services.outbox()).length;
    await page.getByRole('button', { name: "Yoklama'yı Bitir" }).click();
    await modal(page).getByText('öğrenci için yoklama kaydedilecek').waitFor();
    await modal(page).getByRole('button', { name: "Yoklama'yı Bitir" }).click();
    await page.getByText('Yoklama başarıyla alındı.').waitFor();
    await expect.poll(async () => (await env.services.outbox()).length - before).toBe(2);
    const newest = (await env.services.outbox()).slice(0, 2);
    for (const item of newest) expect(item.text).toContain('14.12.2026 tarihli yoklamada derse katılmadı');
  });

  it('shows it among past roll calls and edits it to add an absence', async () => {
    await page.getByRole('tab', { name: 'Geçmiş Yoklamalar' }).click();
    await page.getByLabel('Şube:').selectOption({ label: BRANCH });
    await page.getByRole('button', { name: 'Filtrele' }).click();
    const row = page.getByRole('row').filter({ hasText: '14.12.2026' });
    await row.waitFor();
    await expect
      .poll(() => row.getByRole('cell').allInnerTexts())
      .toEqual(expect.arrayContaining(['2', String(listed - 2)]));
    await row.getByRole('button', { name: 'İşlemler' }).click();
    await page.getByRole('menuitem', { name: 'Düzenle' }).click();
    const dialog = page.getByRole('dialog', { name: '14.12.2026 Tarihli Yoklama Düzenleme' });
    await dialog.getByText('0 öğrenci yok yazılacak, 0 öğrencinin yok kaydı kaldırılacak.').waitFor();
    const unticked = dialog.getByRole('checkbox', { name: / yok$/, checked: false });
    await unticked.first().check();
    await dialog.getByText('1 öğrenci yok yazılacak, 0 öğrencinin yok kaydı kaldırılacak.').waitFor();
    await expect.poll(() => dialog.locator('tr[data-changed="true"]').count()).toBe(1);
    await dialog
      .getByRole('switch', { name: 'Yeni yok yazılan öğrencilerin velilerine bildirim gönder' })
      .uncheck();
    await dialog.getByRole('button', { name: 'Kaydet' }).click();
    await page.getByText('Yoklama güncellendi (1 eklendi, 0 kaldırıldı).').waitFor();
    await expect
      .poll(() => row.getByRole('cell').allInnerTexts())
      .toEqual(expect.arrayContaining(['3', String(listed - 3)]));
  });

  it('finds the three absent students in the absences tab for that single day', async () => {
    await page.getByRole('tab', { name: 'Devamsızlıklar' }).click();
    await page.getByLabel('Yoklama Başlangıç Tarihi:').fill(DAY);
    await page.getByLabel('Yoklama Bitiş Tarihi:').fill('2026-12-13');
    await page.getByRole('button', { name: 'Filtrele' }).click();
    await page.getByText('Bitiş tarihi başlangıç tarihinden önce olamaz').waitFor();
    await page.getByLabel('Yoklama Bitiş Tarihi:').fill(DAY);
    await page.getByRole('button', { name: 'Filtrele' }).click();
    const table = page.getByRole('table', { name: 'Devamsızlıklar' });
    await expect.poll(() => table.getByRole('row').filter({ hasText: '9-A' }).count()).toBe(3);
  });

  it("shows the branch's lessons of today from the stored timetable, and a lesson opens today's roll call", async () => {
    const { token, user } = await apiSignIn(env, ADMIN);
    const company = `company_id=${user.company_id}`;
    const branches = await callApi<{ id: number; name: string; classes_id: number }[]>(
      env.services,
      'GET',
      `/classesBranch/list?${company}`,
      undefined,
      token,
    );
    const branch = branches.body.find((row) => row.name === '9-A')!;
    const people = await callApi<{ id: number; name: string; surname: string }[]>(
      env.services,
      'GET',
      `/timetable/people?${company}`,
      undefined,
      token,
    );
    const teacher = people.body[0]!;
    // Today's weekday from Monday; the first period lasts the whole day, so it is the one going on now.
    const today = (new Date().getDay() + 6) % 7;
    const week = Array.from({ length: 7 }, (_, day) =>
      day === today
        ? [
            { subject: 'Matematik', teacher: String(teacher.id) },
            { subject: 'Fizik', teacher: '' },
          ]
        : [],
    );
    const saved = await callApi(
      env.services,
      'POST',
      '/timetable/create-new',
      {
        company_id: user.company_id,
        settings: {
          workDays: [0, 1, 2, 3, 4, 5, 6],
          classHours: [
            { startTime: '00:00', endTime: '23:58' },
            { startTime: '23:58', endTime: '23:59' },
          ],
        },
        timetables: [{ classId: String(branch.classes_id), section: String(branch.id), schedule: week }],
        teacher_settings: {},
      },
      token,
    );
    expect(saved.status).toBe(200);

    await page.reload();
    await page.getByRole('tab', { name: 'Yoklama', exact: true }).click();
    await page.getByLabel('Şube:').selectOption({ label: BRANCH });
    const strip = page.getByRole('region', { name: 'Bugünün dersleri' });
    await strip.getByText('Derse dokunun: tarih bugüne alınır ve öğrenci listesi gelir.').waitFor();
    const teacherName = `${teacher.name} ${teacher.surname}`;
    await expect
      .poll(() => strip.getByRole('button').allInnerTexts())
      .toEqual([`1. ders 00:00 – 23:58 Matematik ${teacherName}\nŞimdi`, '2. ders 23:58 – 23:59 Fizik']);
    await strip.getByRole('button').first().click();
    const now = new Date();
    const day = `${now.getFullYear()}-${String(now.getMonth() + 1).padStart(2, '0')}-${String(now.getDate()).padStart(2, '0')}`;
    // The date field shows the day the Turkish way.
    const shownDay = day.split('-').reverse().join('.');
    await expect.poll(() => page.getByLabel('Tarih:').inputValue()).toBe(shownDay);
    await page
      .getByText(
        `Seçilen ders: 1. ders · 00:00 – 23:58 · Matematik · ${teacherName}. Yoklama gün ve şube için kaydedilir.`,
      )
      .waitFor();
    expect(await strip.getByRole('button').first().getAttribute('aria-pressed')).toBe('true');
    await page.getByRole('table', { name: 'Yoklama listesi' }).waitFor();
  });
});
