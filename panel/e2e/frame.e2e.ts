import type { Page, Request } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { callApi, startAuthEnvironment, type AuthEnvironment } from './auth-fixture';
import { ADMIN, apiSignIn, appPath, signedInPage, waitForPath } from './frame-fixture';

const layoutOf = (page: Page) => page.locator('[data-layout]').first().getAttribute('data-layout');
const storedAppearance = (page: Page) =>
  page.evaluate(
    () =>
      JSON.parse(localStorage.getItem('kelvora.appearance.v1') ?? 'null') as Record<string, unknown> | null,
  );

/** Whether an element lies inside the window and is what a click on its middle reaches. */
function onScreenAndOnTop(element: Element): boolean {
  const box = element.getBoundingClientRect();
  if (box.top < 0 || box.left < 0 || box.bottom > innerHeight || box.right > innerWidth) return false;
  const hit = document.elementFromPoint(box.left + box.width / 2, box.top + box.height / 2);
  return hit !== null && element.contains(hit);
}

function countRequests(page: Page, matches: (req: Request) => boolean) {
  const seen: Request[] = [];
  page.on('request', (req) => {
    if (matches(req)) seen.push(req);
  });
  return seen;
}

describe('page frame', () => {
  let env: AuthEnvironment;
  beforeAll(async () => {
    env = await startAuthEnvironment();
  });
  afterAll(async () => {
    await env?.close();
  });

  it('switches layouts from the appearance panel and keeps the choice across a reload', async () => {
    const page = await signedInPage(env, ADMIN);
    expect(await layoutOf(page)).toBe('demo4');
    await page.getByRole('button', { name: 'Kullanıcı menüsü' }).first().click();
    await page.getByRole('menuitem', { name: 'Görünüm' }).click();
    const panel = page.getByTestId('appearance-panel');
    await panel.getByRole('radio', { name: /Klasik/ }).click();
    await expect.poll(() => layoutOf(page)).toBe('demo1');
    await panel.getByRole('radio', { name: 'Tam genişlik' }).click();
    await expect.poll(() => page.locator('#kelvora-content').getAttribute('data-width')).toBe('fluid');
    expect(await storedAppearance(page)).toMatchObject({
      v: 1,
      layout: 'demo1',
      container: 'fluid',
      tourSeen: true,
    });

    await page.reload();
    await expect.poll(() => layoutOf(page)).toBe('demo1');
    await page.getByRole('button', { name: 'Kullanıcı menüsü' }).first().click();
    await page.getByRole('menuitem', { name: 'Görünüm' }).click();
    // At 800 pixels of height the button is on screen and uncovered, without scrolling the panel.
    const reset = page.getByRole('button', { name: 'Varsayılana dön' });
    await reset.waitFor();
    await expect.poll(() => reset.evaluate(onScreenAndOnTop)).toBe(true);
    await reset.click();
    await expect.poll(() => layoutOf(page)).toBe('demo4');
    expect(await storedAppearance(page)).toMatchObject({
      layout: 'demo4',
      container: 'auto',
      tourSeen: true,
    });
  });

  it('applies a layout named in the address and removes the parameter, ignoring unknown ones', async () => {
    const page = await signedInPage(env, ADMIN);
    // The parameter is read at start-up, so the address is opened afresh.
    await page.goto(`${env.web.origin}/#/dashboard?layout=demo1`);
    await page.reload();
    await expect.poll(() => layoutOf(page)).toBe('demo1');
    expect(page.url()).toBe(`${env.web.origin}/#/dashboard`);
    expect(await storedAppearance(page)).toMatchObject({ layout: 'demo1' });

    await page.goto(`${env.web.origin}/?layout=demo99#/dashboard`);
    await page.reload();
    await expect.poll(() => page.url()).toBe(`${env.web.origin}/#/dashboard`);
    expect(await layoutOf(page)).toBe('demo1');
  });

  it('finds a seeded student and a page with Ctrl+K, calling the service only from two characters', async () => {
    const { token, user } = await apiSignIn(env, ADMIN);
    const students = await callApi<{ results: Array<{ id: number; name_lastname: string }> }>(
      env.services,
      'GET',
      `/registration/certain/list?id=${user.company_id}&limit=1`,
      undefined,
      token,
    );
    const student = students.body.results[0]!;
    const page = await signedInPage(env, ADMIN);
    const searches = countRequests(page, (req) => req.url().includes('/search/global'));

    await page.keyboard.press('Control+k');
    const dialog = page.getByRole('dialog', { name: 'Arama' });
    const input = dialog.getByRole('searchbox', { name: 'Ara' });
    await input.fill('a');
    await expect.poll(() => dialog.textContent()).toContain('Aramak için en az 2 karakter yazın.');
    await page.waitForTimeout(500);
    expect(searches).toHaveLength(0);

    await input.fill(student.name_lastname);
    const studentGroup = dialog.getByRole('region', { name: 'Öğrenciler' });
    await studentGroup
      .getByRole('button', { name: new RegExp(student.name_lastname) })
      .first()
      .waitFor();
    expect(searches).toHaveLength(1);
    expect(new URL(searches[0]!.url()).searchParams.get('q')).toBe(student.name_lastname);
    await studentGroup
      .getByRole('button', { name: new RegExp(student.name_lastname) })
      .first()
      .click();
    await waitForPath(page, `/applications/registration/detail/${student.id}`);

    await page.keyboard.press('Control+k');
    await dialog.getByRole('searchbox', { name: 'Ara' }).fill('kasa');
    await dialog
      .getByRole('region', { name: 'Sayfalar' })
      .getByRole('button', { name: /Kasalar/ })
      .click();
    await waitForPath(page, '/finance/cashes');
    expect(await dialog.count()).toBe(0);
  });

  it('does not open the search while typing into a text field', async () => {
    const page = await signedInPage(env, ADMIN, { layout: 'demo6' });
    const filter = page.getByRole('searchbox', { name: 'Menüde ara' });
    await filter.click();
    await page.keyboard.press('Control+k');
    await page.waitForTimeout(300);
    expect(await page.getByRole('dialog', { name: 'Arama' }).count()).toBe(0);
  });

  it('clears the notification badge on opening and tells the service once', async () => {
    const page = await signedInPage(env, ADMIN);
    const reads = countRequests(page, (req) => req.url().includes('/notifications/read'));
    const bell = page.getByRole('button', { name: /^Bildirimler/ }).first();
    await expect.poll(() => bell.getAttribute('aria-label')).toBe('Bildirimler, 3 okunmamış');
    expect(await page.getByRole('link', { name: 'Mesajlar, 3 okunmamış' }).count()).toBeGreaterThan(0);

    await bell.click();
    await expect.poll(() => bell.getAttribute('aria-label')).toBe('Bildirimler');
    const rows = page.getByTestId('notification-rows').getByRole('listitem');
    await expect.poll(() => rows.count()).toBe(3);
    await page.keyboard.press('Escape');
    await bell.click();
    await page.getByRole('tab', { name: 'Özel' }).click();
    await expect.poll(() => page.getByText('Henüz özel bildiriminiz bulunmuyor.').count()).toBe(1);
    await page.keyboard.press('Escape');
    expect(reads).toHaveLength(1);

    await page.reload();
    await expect
      .poll(() =>
        page
          .getByRole('button', { name: /^Bildirimler/ })
          .first()
          .getAttribute('aria-label'),
      )
      .toBe('Bildirimler');
  });

  it('offers "Yukarı çık" once the content has scrolled, and starts a new page at the top', async () => {
    for (const [layout, scroller] of [
      ['demo1', 'window'],
      ['demo4', '#kelvora-content'],
    ] as const) {
      const page = await signedInPage(env, ADMIN, { layout });
      await page.setViewportSize({ width: 1280, height: 320 });
      await page.getByTestId('dashboard-shortcuts').waitFor();
      const scrollTo = (top: number) =>
        page.evaluate(
          ([selector, y]) =>
            (selector === 'window' ? window : document.querySelector(selector as string)!).scrollTo(
              0,
              y as number,
            ),
          [scroller, top],
        );
      const scrolled = () =>
        page.evaluate(
          (selector) =>
            selector === 'window' ? window.scrollY : document.querySelector(selector)!.scrollTop,
          scroller,
        );
      const up = page.getByRole('button', { name: 'Yukarı çık' });
      expect(await up.count()).toBe(0);
      await scrollTo(150);
      expect(await up.count()).toBe(0);
      await scrollTo(260);
      await up.waitFor();
      await up.click();
      await expect.poll(scrolled).toBe(0);

      await scrollTo(260);
      await page.evaluate(() => (window.location.hash = '#/finance/banks'));
      await waitForPath(page, '/finance/banks');
      await expect.poll(scrolled).toBe(0);
    }
  });

  it('shows the user menu with the role, the branch list and the missing-workplace dot', async () => {
    const page = await signedInPage(env, ADMIN, { layout: 'demo1' });
    await page.getByRole('button', { name: 'Kullanıcı menüsü' }).first().click();
    const menu = page.getByRole('menu');
    await menu.getByText('Yönetici', { exact: true }).waitFor();
    expect(await menu.textContent()).toContain('yonetici@demo.kelvora.test');
    // The main branch has no online-payment workplace record yet.
    await menu.getByRole('img', { name: 'Ödeme alma bilgileri eksik' }).waitFor();
    await menu.getByRole('menuitem', { name: 'Şubeler' }).click();
    const branches = page.getByRole('menu').last().getByRole('menuitem');
    await expect
      .poll(() => branches.allInnerTexts())
      .toEqual([
        expect.stringMatching(/Merkez Şube\s*Etkin şube/),
        expect.stringContaining('Kadıköy Şubesi'),
        expect.stringContaining('Ataşehir Şubesi'),
        'Tümünü Gör',
      ]);
  });

  it('runs the guided tour once', async () => {
    const page = await signedInPage(env, ADMIN, { tour: true });
    const popover = page.locator('.driver-popover');
    await popover.waitFor({ timeout: 10_000 });
    expect(await popover.textContent()).toContain('Burada hesap ayarları, şubeler');
    // "Geç" is drawn like the tour's other buttons.
    const look = (name: string) =>
      popover.getByRole('button', { name, exact: true }).evaluate((button) => {
        const style = getComputedStyle(button);
        return [
          style.fontSize,
          style.fontWeight,
          style.padding,
          style.border,
          style.borderRadius,
          style.color,
        ];
      });
    expect(await look('Geç')).toEqual(await look('Sonraki'));
    await popover.getByRole('button', { name: 'Sonraki' }).click();
    await expect
      .poll(() => popover.textContent())
      .toContain('Buradan tema ayarlarınızı güncelleyebilirsiniz.');
    await popover.getByRole('button', { name: 'Kapat' }).click();
    await expect.poll(() => popover.count()).toBe(0);
    await expect.poll(() => storedAppearance(page)).toMatchObject({ tourSeen: true });

    await page.reload();
    await page.getByTestId('dashboard-shortcuts').waitFor();
    await page.waitForTimeout(2000);
    expect(await popover.count()).toBe(0);
    expect(appPath(page)).toBe('/dashboard');
  });
});
