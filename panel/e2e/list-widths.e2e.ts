// At 1280 × 800 the lists show their main columns without sideways scrolling in every layout, the pinned
// actions column covers no other cell, and the column chooser remembers what the user shows. With
// KELVORA_E2E_SHOTS set to a folder, the screens are also saved there as pictures to look at.
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { startAuthEnvironment, type AuthEnvironment } from './auth-fixture';
import { ADMIN, signedInPage, waitForPath } from './frame-fixture';

const LAYOUTS = ['demo4', 'demo10', 'demo1', 'demo3', 'demo6'] as const;
const TABS = ['Kesin Kayıt', 'Ön Kayıt', 'Silinen Kayıtlar'] as const;
const shots = process.env.KELVORA_E2E_SHOTS;

interface Fit {
  scrollWidth: number;
  clientWidth: number;
  /** Cells of a row that the actions cell overlaps, or buttons reaching out of it. */
  overlaps: string[];
  rows: number;
}

/** Measures the first data table on the page. */
function measure(page: Page): Promise<Fit> {
  return page.evaluate(() => {
    const table = document.querySelector('main table, table')!;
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
  });
}

describe('list widths at 1280 × 800', () => {
  let env: AuthEnvironment;
  beforeAll(async () => {
    env = await startAuthEnvironment();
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
        // Columns that did not fit are one click away, under the row.
        const toggle = page.getByRole('button', { name: 'Ayrıntılar' }).first();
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
