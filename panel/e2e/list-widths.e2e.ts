// At 1280 × 800 the lists show their main columns without sideways scrolling in every layout, the pinned
// actions column covers no other cell, and the column chooser remembers what the user shows. With
// KELVORA_E2E_SHOTS set to a folder, the screens are also saved there as pictures to look at.
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { callApi, startAuthEnvironment, type AuthEnvironment } from './auth-fixture';
import { ADMIN, apiSignIn, signedInPage, waitForPath } from './frame-fixture';

const LAYOUTS = ['demo4', 'demo10', 'demo1', 'demo3', 'demo6'] as const;
const TABS = ['Kesin Kayıt', 'Ön Kayıt', 'Silinen Kayıtlar'] as const;
/** The lists of the other modules: address, a main column's header and the text of a row to wait for. */
const LISTS = [
  { name: 'Ödemeler', path: '/finance/operations/lists', header: 'Tutar' },
  { name: 'Bankalar', path: '/finance/banks', header: 'IBAN' },
  { name: 'Gelir Gider', path: '/finance/income/list', header: 'Tutar' },
  { name: 'Personeller', path: '/employees/lists', header: 'Adı Soyadı' },
  { name: 'Kullanıcılar', path: '/users', header: 'Ad Soyad' },
  { name: 'Ödevler', path: '/homework/lists', header: 'Ders' },
  { name: 'Sınavlar', path: '/general-exam/exams/list', header: 'Sınav Adı' },
  { name: 'Optik Sınavlar', path: '/general-exam/optical/exams', header: 'Sınav Adı' },
  { name: 'Geciken Ödemeler', path: '/finance/operations/debt-inquiry', header: 'Geciken Gün', table: true },
] as const;
const shots = process.env.KELVORA_E2E_SHOTS;

interface Fit {
  scrollWidth: number;
  clientWidth: number;
  /** Cells of a row that the actions cell overlaps, or buttons reaching out of it. */
  overlaps: string[];
  rows: number;
}

/** Measures the first data table on the page, or the one with this accessible name. */
function measure(page: Page, name?: string): Promise<Fit> {
  return page.evaluate((name) => {
    const table = document.querySelector(name ? `table[aria-label="${name}"]` : 'main table, table')!;
    const box = table.parentElement!;
    const overlaps: string[] = [];
    const rows = [...table.querySelectorAll('tbody tr')];
    for (const [index, row] of rows.entries()) {
      const cells = [...row.querySelectorAll('td')];
      if (cells.length < 2) continue;
      const actions = cells[cells.length - 1]!.getBoundingClientRect();
      const before = cells[cells.length - 2]!.getBoundingClientRect();
      if (before.right > actions.left + 0.5) overlaps.push(`satır ${index + 1}: hücre altında kalıyor`);
      for (const button of cells[cells.length - 1]!.querySelectorAll('button')) {
        const b = button.getBoundingClientRect();
        if (b.left < actions.left - 0.5 || b.right > actions.right + 0.5)
          overlaps.push(`satır ${index + 1}: "${button.textContent}" hücreden taşıyor`);
      }
    }
    return { scrollWidth: box.scrollWidth, clientWidth: box.clientWidth, overlaps, rows: rows.length };
  }, name);
}

describe('list widths at 1280 × 800', () => {
  let env: AuthEnvironment;
  beforeAll(async () => {
    env = await startAuthEnvironment();
    await seedRows(env);
  });
  afterAll(async () => {
    await env?.close();
  });

  it.each(LAYOUTS)(
    'the registrations list fits in layout %s and its pinned column covers nothing',
    async (layout) => {
      const page = await signedInPage(env, ADMIN, { layout });
      await page.goto(env.url('/applications/registration'));
      await waitForPath(page, '/applications/registration');
      for (const tab of TABS) {
        await page.getByRole('tab', { name: tab }).click();
        await page.getByRole('tab', { name: tab, selected: true }).waitFor();
        await page.locator('tbody tr td').nth(2).waitFor();
        await page.waitForLoadState('networkidle');
        const fit = await measure(page);
        expect(fit.rows, `${layout} ${tab}`).toBeGreaterThan(0);
        expect(
          fit.scrollWidth,
          `${layout} ${tab}: ${fit.scrollWidth} > ${fit.clientWidth}`,
        ).toBeLessThanOrEqual(fit.clientWidth);
        expect(fit.overlaps, `${layout} ${tab}`).toEqual([]);
        // Columns that did not fit are one click away, under the row; the definite and pre-registrations keep
        // all their main columns (class, period, registration date) in the table.
        const toggle = page.getByRole('button', { name: 'Ayrıntılar' }).first();
        if (tab !== 'Silinen Kayıtlar') expect(await toggle.count(), `${layout} ${tab}`).toBe(0);
        if (await toggle.isVisible()) {
          await toggle.click();
          expect(await toggle.getAttribute('aria-expanded')).toBe('true');
          await page
            .locator(`[id="${await toggle.getAttribute('aria-controls')}"] dt`)
            .first()
            .waitFor();
          await toggle.click();
        }
        if (shots) await page.screenshot({ path: join(shots, `registrations-${layout}-${tab}.png`) });
      }
      await page.context().close();
    },
  );

  it.each(LAYOUTS)(
    'the payments, banks, income and expense, staff, users, homework and exam lists fit in layout %s',
    async (layout) => {
      const page = await signedInPage(env, ADMIN, { layout });
      await page.route('**/omr/exams/list?*', (route) => route.fulfill({ json: OPTICAL_EXAMS }));
      for (const list of LISTS) {
        await page.goto(env.url(list.path));
        await waitForPath(page, list.path);
        await page.getByRole('columnheader', { name: list.header, exact: true }).first().waitFor();
        await page.locator('tbody tr td').nth(2).waitFor();
        await page.waitForLoadState('networkidle');
        const fit = await measure(page, 'table' in list ? list.name : undefined);
        const where = `${layout} ${list.name}`;
        // Every list is measured before the test fails, so that one run names all that do not fit.
        expect.soft(fit.rows, where).toBeGreaterThan(0);
        expect
          .soft(fit.scrollWidth, `${where}: ${fit.scrollWidth} > ${fit.clientWidth}`)
          .toBeLessThanOrEqual(fit.clientWidth);
        expect.soft(fit.overlaps, where).toEqual([]);
        // The main columns all stay in the table: none has moved into a row detail.
        expect.soft(await page.getByRole('button', { name: 'Ayrıntılar' }).count(), where).toBe(0);
        if (shots) await page.screenshot({ path: join(shots, `${list.name}-${layout}.png`) });
      }
      await page.context().close();
    },
  );

  it('shows a column from the chooser and remembers it after a reload', async () => {
    const page = await signedInPage(env, ADMIN);
    await page.goto(env.url('/applications/registration'));
    await page.getByRole('columnheader', { name: 'Adı Soyadı' }).waitFor();
    expect(await page.getByRole('columnheader', { name: 'Email' }).count()).toBe(0);
    await page.getByRole('button', { name: 'Sütunlar' }).click();
    const item = page.getByRole('menuitemcheckbox', { name: 'Email' });
    await item.click();
    // The menu stays open for further choices; the page behind it is hidden from the reader meanwhile.
    await expect.poll(() => item.getAttribute('aria-checked')).toBe('true');
    await page.keyboard.press('Escape');
    await page.getByRole('columnheader', { name: 'Email' }).waitFor();
    await page.reload();
    await page.getByRole('columnheader', { name: 'Email' }).waitFor();
    // The choice belongs to this list only.
    await page.getByRole('tab', { name: 'Ön Kayıt' }).click();
    await page.getByRole('tab', { name: 'Ön Kayıt', selected: true }).waitFor();
    await page.getByRole('columnheader', { name: 'Adı Soyadı' }).waitFor();
    expect(await page.getByRole('columnheader', { name: 'Email' }).count()).toBe(0);
    await page.context().close();
  });

  it('moves chosen columns that do not fit into the row detail instead of scrolling', async () => {
    const page = await signedInPage(env, ADMIN, { layout: 'demo4' });
    await page.goto(env.url('/finance/operations/lists'));
    await page.getByRole('columnheader', { name: 'Tutar', exact: true }).waitFor();
    await page.getByRole('button', { name: 'Sütunlar' }).click();
    for (const name of ['Not', 'Vade Tarihi', 'Ödeme Oluşturma']) {
      const item = page.getByRole('menuitemcheckbox', { name });
      await item.click();
      await expect.poll(() => item.getAttribute('aria-checked')).toBe('true');
    }
    await page.keyboard.press('Escape');
    const toggle = page.getByRole('button', { name: 'Ayrıntılar' }).first();
    await toggle.waitFor();
    const fit = await measure(page);
    expect(fit.scrollWidth, `${fit.scrollWidth} > ${fit.clientWidth}`).toBeLessThanOrEqual(fit.clientWidth);
    expect(fit.overlaps).toEqual([]);
    await toggle.click();
    const detail = page.locator(`[id="${await toggle.getAttribute('aria-controls')}"]`);
    await detail.locator('dt').first().waitFor();
    expect(await detail.locator('dt').allTextContents()).toEqual(
      expect.arrayContaining(['Ödeme Oluşturma:']),
    );
    await page.context().close();
  });

  it.each([
    ['/lessons/classes', 'Sınıflar'],
    ['/lessons/branch', 'Şubeler'],
  ])('the list at %s fits without sideways scrolling', async (path, name) => {
    const page = await signedInPage(env, ADMIN);
    await page.goto(env.url(path));
    await waitForPath(page, path);
    await page.locator('table').first().waitFor();
    await page.waitForLoadState('networkidle');
    const fit = await measure(page);
    expect(fit.scrollWidth, `${name}: ${fit.scrollWidth} > ${fit.clientWidth}`).toBeLessThanOrEqual(
      fit.clientWidth,
    );
    expect(fit.overlaps, name).toEqual([]);
    if (shots) await page.screenshot({ path: join(shots, `list-${name}.png`) });
    await page.context().close();
  });
});

/**
 * A finished reading job with a long name, as the optical service lists it: such a job exists only after a
 * sheet-reading run, which this file does not repeat (optical-exam-results.e2e.ts runs one).
 */
const OPTICAL_EXAMS = {
  results: [
    {
      id: 41,
      name: '2026-2027 Güz Dönemi 8. Sınıf LGS Deneme Sınavı 3',
      booklet: 'A_B',
      match_count: 128,
      is_published: false,
      exam_state: 'Tamamlandı',
      created_at: '2026-12-18T09:30:00.000Z',
    },
  ],
  page: 1,
  limit: 10,
  totalResults: 1,
  totalPages: 1,
};

interface Row {
  id: number;
  unique_id?: string;
  classes_id?: number;
  is_cash?: boolean;
  type?: string;
}

/** Rows on the lists the demo leaves empty: a payment, an income entry and a homework, with long texts. */
async function seedRows(env: AuthEnvironment) {
  const { token, user } = await apiSignIn(env, ADMIN);
  const company = user.company_id;
  const call = async <T>(method: string, path: string, body?: Record<string, unknown>) => {
    const answer = await callApi<T>(
      env.services,
      method,
      method === 'GET' ? `${path}${path.includes('?') ? '&' : '?'}company_id=${company}` : path,
      method === 'GET' ? undefined : { company_id: company, ...body },
      token,
    );
    if (answer.status !== 200) throw new Error(`${path}: ${answer.status} ${JSON.stringify(answer.body)}`);
    return answer.body;
  };
  const student = (await call<{ results: Row[] }>('GET', `/registration/certain/list?id=${company}&limit=1`))
    .results[0]!;
  const method = (await call<Row[]>('GET', '/paymentmethod/list')).find((m) => m.is_cash)!;
  const cash = (await call<Row[]>('GET', '/cashes/list'))[0]!;
  const today = new Date(Date.now() + 3 * 3600e3).toISOString().slice(0, 10);
  await call('POST', '/payments/create', {
    registration_id: student.id,
    payment_method_id: method.id,
    transaction_date: today,
    payment_note: 'Eylül ayı taksidi ve kırtasiye ücreti birlikte tahsil edildi',
    expiration_date: '',
    bank_id: null,
    cash_id: cash.unique_id,
    price: 12500.75,
    selectedInstallments: [],
    differentPrice: true,
    invoicePermission: false,
    payment_id: company,
  });
  const type = (await call<Row[]>('GET', '/incomeExpenses/type/list')).find((t) => t.type === 'Gider')!;
  await call('POST', '/incomeExpenses/create', {
    type_id: type.id,
    cash_bank: 'cash',
    cash_id: cash.unique_id,
    bank_id: '',
    description: 'Kasım ayı kırtasiye ve temizlik malzemesi alımı',
    transaction_date: `${today}T10:30`,
    price: 3450.5,
  });
  const lesson = (await call<Row[]>('GET', '/homeworks/lessons'))[0]!;
  const branch = (await call<Row[]>('GET', '/classesBranch/list'))[0]!;
  const nextWeek = new Date(Date.now() + 7 * 86400e3).toISOString().slice(0, 10);
  await call('POST', '/homeworks/create', {
    classes_id: branch.classes_id,
    classes_branch_id: branch.id,
    lessons_id: lesson.id,
    homework_details: '<p>Sayfa 10-12 arasındaki problemleri çözün</p>',
    homework_time: `${nextWeek} 17:00`,
    registration_ids: '[]',
    individual_assignment: 'false',
  });
  await call('POST', '/exam/general/create', {
    class_id: branch.classes_id,
    branch_id: branch.id,
    registration_id: '',
    exam_name: '8. Sınıf Matematik Dönem Sonu Yazılı Sınavı',
    exam_description: '<p>Üslü ifadeler, kareköklü ifadeler ve veri analizi</p>',
    exam_date: `${nextWeek}T09:30`,
    duration_minutes: 40,
    individual_assignment: 'false',
  });
}
