import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { startAuthEnvironment, type AuthEnvironment } from './auth-fixture';
import { ACCOUNTANT, ADMIN, appPath, signedInPage, waitForPath } from './frame-fixture';

const sidebarTopLevel = [
  'Anasayfa',
  'Öğrenci İşlemleri',
  'Personel İşlemleri',
  'Dersler',
  'Sınavlar',
  'Ödev İşlemleri',
  'Finans',
  'Toplu İşlemler',
  'Cihaz İşlemleri',
  'Stok Yönetimi',
  'Raporlama',
  'Site İşlemleri',
  'Destek Talepleri',
  'Yardım Videoları',
  'Toplantılar',
  'Sürüm Notları',
];

describe('menus and route guards', () => {
  let env: AuthEnvironment;
  beforeAll(async () => {
    env = await startAuthEnvironment();
  });
  afterAll(async () => {
    await env?.close();
  });

  it('shows the administrator every menu branch, quick link and the institution', async () => {
    const page = await signedInPage(env, ADMIN, { layout: 'demo1' });
    const nav = page.getByTestId('sidebar-nav');
    const topLevel = nav.locator(':scope > div > ul > li > :is(a, button)');
    await expect
      .poll(() => topLevel.allInnerTexts())
      .toEqual(sidebarTopLevel.map((title) => expect.stringContaining(title)));
    await nav.getByRole('button', { name: 'Finans' }).click();
    for (const title of [
      'Gelir/Gider İşlemleri',
      'Cari Hesap Yönetimi',
      'Kasalar',
      'Bankalar',
      'Virman İşlemleri',
      'Ödemeler',
      'G.İ.B e-arşiv',
      'Ödeme Hareketleri',
      'Gün Sonu Raporu',
    ]) {
      await nav.getByText(title, { exact: true }).waitFor();
    }
    const quick = page.getByTestId('quick-links').first().getByRole('link');
    expect(await quick.evaluateAll((links) => links.map((link) => link.getAttribute('title')))).toEqual([
      'Anasayfa',
      'Kullanıcılar',
      'Notlarım',
      'Dönemler',
      'E-Posta',
      'Ürünler',
    ]);
    await expect
      .poll(() => page.getByTestId('dashboard-institution').textContent())
      .toBe('Kelvora Demo Koleji - Merkez Şube');
    // Twelve menu groups, of which two hold only pages still to come and offer no shortcut.
    const shortcuts = page.getByTestId('dashboard-shortcuts').getByRole('link');
    expect(await shortcuts.count()).toBe(10);
    for (const target of await shortcuts.evaluateAll((links) => links.map((a) => a.getAttribute('href'))))
      expect(target).not.toMatch(/^\/(crm|todos)$/);
    expect(await page.title()).toBe('Anasayfa | Kelvora');
  });

  it('shows the accountant only the finance part and the forbidden card on a typed address', async () => {
    const page = await signedInPage(env, ACCOUNTANT, { layout: 'demo1' });
    const nav = page.getByTestId('sidebar-nav');
    const topLevel = nav.locator(':scope > div > ul > li > :is(a, button)');
    await expect
      .poll(() => topLevel.allInnerTexts())
      .toEqual(
        ['Anasayfa', 'Finans', 'Raporlama', 'Yardım Videoları', 'Sürüm Notları'].map((title) =>
          expect.stringContaining(title),
        ),
      );
    await nav.getByRole('button', { name: 'Raporlama' }).click();
    await nav.getByRole('link', { name: 'Finans Raporu' }).waitFor();
    expect(await nav.getByRole('link', { name: 'Kullanıcı Raporu' }).count()).toBe(0);

    await page.goto(env.url('/users'));
    await expect
      .poll(() => page.getByTestId('forbidden-card').textContent())
      .toContain('Bu sayfaya erişim izniniz bulunmuyor');
    expect(appPath(page)).toBe('/users');
    expect(await page.title()).toBe('Kullanıcılar | Kelvora');
    await page.getByRole('link', { name: 'Anasayfaya Git' }).click();
    await waitForPath(page, '/dashboard');
  });

  it('sends /finance and /reports on to the first page the user may open, and names the page', async () => {
    const page = await signedInPage(env, ACCOUNTANT, { layout: 'demo1' });
    await page.goto(env.url('/finance'));
    await waitForPath(page, '/finance/income/list');
    await expect
      .poll(() => page.getByTestId('page-header').getByRole('heading').textContent())
      .toBe('Gelir/Gider');
    await page.goto(env.url('/reports'));
    await waitForPath(page, '/reports/payment_statements');
    await expect
      .poll(() => page.getByTestId('page-header').getByRole('heading').textContent())
      .toBe('Finans Raporu');

    // Paying in belongs to "Ödemeler" through its extra prefixes; the crumbs follow the menu.
    await page.goto(env.url('/finance/operations/create'));
    await expect
      .poll(() => page.getByTestId('page-header').getByRole('navigation').textContent())
      .toMatch(/Finans\s*\/\s*Ödemeler/);
    await expect
      .poll(() =>
        page.getByTestId('sidebar-nav').getByRole('link', { name: 'Ödemeler' }).getAttribute('aria-current'),
      )
      .toBe('page');
    expect(await page.title()).toBe('Ödeme Oluştur | Kelvora');

    // Full-screen pages leave the layout and its menu for a slim bar.
    await page.goto(env.url('/meetings/live/5'));
    await page.locator('[data-layout="fullscreen"]').getByTestId('placeholder-card').waitFor();
    expect(await page.getByTestId('sidebar-nav').count()).toBe(0);

    await page.goto(env.url('/no/such/page'));
    await waitForPath(page, '/error/404');
    await expect.poll(() => page.getByTestId('not-found-card').textContent()).toContain('Sayfa Bulunamadı');
    expect(await page.title()).toBe('Sayfa Bulunamadı | Kelvora');
  });
});
