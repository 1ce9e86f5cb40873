// The panel held to WCAG 2.1 A and AA with axe-core on every main screen, in both themes, and a
// keyboard-only journey that checks where focus stands after each step.
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { fileURLToPath } from 'node:url';
import { auditPage, type Finding } from './support/axe';
import { account, signIn, startAuthEnvironment, type AuthEnvironment } from './auth-fixture';
import { ADMIN, apiSignIn, signedInPage, waitForPath } from './frame-fixture';
import { callApi } from './auth-fixture';

const TWO_FACTOR = 'iki.adim@demo.kelvora.test';

const importFile = fileURLToPath(new URL('./fixtures/registrations-single.xlsx', import.meta.url));

type Theme = 'light' | 'dark';

/** A screen to audit: how to reach it from a signed-in page. */
interface Screen {
  name: string;
  open: (page: Page, env: AuthEnvironment, studentId: number) => Promise<void>;
}

const goTo =
  (path: string, ready?: (page: Page) => Promise<unknown>) => async (page: Page, env: AuthEnvironment) => {
    await page.goto(env.url(path));
    await settle(page);
    await ready?.(page);
  };

/** Waits for the page's heading and for its tables to finish loading. */
async function settle(page: Page) {
  await page.locator('main h1, [role="dialog"] h2').first().waitFor();
  await page.waitForFunction(() => document.querySelectorAll('[aria-busy="true"]').length === 0);
}

const detailTabs = [
  'detail',
  'payments',
  'invoices',
  'notes',
  'documents',
  'participation-days',
  'exam-analysis',
] as const;

const layouts = ['demo4', 'demo10', 'demo1', 'demo3', 'demo6'];

const screens: Screen[] = [
  { name: 'registrations: definite', open: goTo('/applications/registration') },
  { name: 'registrations: pre', open: goTo('/applications/registration?tabState[key]=pre') },
  { name: 'registrations: deleted', open: goTo('/applications/registration?tabState[key]=deleted') },
  ...detailTabs.map((tab) => ({
    name: `registration detail: ${tab}`,
    open: async (page: Page, env: AuthEnvironment, id: number) => {
      await goTo(`/applications/registration/${tab}/${id}`)(page, env);
    },
  })),
  {
    name: 'pre-registration sheet',
    open: async (page, env) => {
      await goTo('/applications/registration?tabState[key]=pre')(page, env);
      await page.getByRole('button', { name: 'Ön Kayıt Oluştur', exact: true }).click();
      await page.getByRole('dialog').waitFor();
    },
  },
  {
    name: 'import dialog: header row',
    open: async (page, env) => {
      await goTo('/bulk-transactions/registration')(page, env);
      await page.getByRole('button', { name: 'Toplu İşlem', exact: true }).click();
      const dialog = page.getByRole('dialog');
      await dialog.locator('input[type=file]').setInputFiles(importFile);
      await dialog.getByRole('heading', { name: 'Başlık satırını seçin' }).waitFor();
    },
  },
  {
    name: 'search with results',
    open: async (page, env) => {
      await goTo('/dashboard')(page, env);
      await page.keyboard.press('Control+k');
      const dialog = page.getByRole('dialog', { name: 'Arama' });
      await dialog.getByRole('searchbox', { name: 'Ara' }).fill('kasa');
      await dialog.getByRole('region', { name: 'Sayfalar' }).waitFor();
    },
  },
  {
    name: 'appearance panel',
    open: async (page, env) => {
      await goTo('/dashboard')(page, env);
      await page.getByRole('button', { name: 'Kullanıcı menüsü' }).filter({ visible: true }).first().click();
      await page.getByRole('menuitem', { name: 'Görünüm' }).click();
      await page.getByRole('radio', { name: /Klasik/ }).waitFor();
    },
  },
  {
    name: 'notifications panel',
    open: async (page, env) => {
      await goTo('/dashboard')(page, env);
      await page
        .getByRole('button', { name: /^Bildirimler/ })
        .first()
        .click();
      await page.getByTestId('notification-rows').waitFor();
    },
  },
  { name: 'page not built yet', open: goTo('/todos') },
  { name: 'not found', open: goTo('/no/such/page') },
  { name: 'cash boxes', open: goTo('/finance/cashes') },
  { name: 'banks', open: goTo('/finance/banks') },
  { name: 'lessons', open: goTo('/lessons/management') },
  { name: 'classes', open: goTo('/lessons/classes') },
  { name: 'bulk SMS', open: goTo('/bulk-transactions/sms') },
  { name: 'devices', open: goTo('/device-operations/my-devices') },
  { name: 'cards', open: goTo('/device-operations/cards') },
  { name: 'optical forms', open: goTo('/general-exam/optical/form/list') },
  { name: 'optical exams', open: goTo('/general-exam/optical/exams') },
  { name: 'exam procedures', open: goTo('/general-exam/optical/exam-procedures') },
  {
    name: 'delete confirmation',
    open: async (page, env) => {
      await goTo('/applications/registration')(page, env);
      await page.getByRole('tabpanel').getByRole('button', { name: 'Sil', exact: true }).first().click();
      await page.getByRole('alertdialog').waitFor();
    },
  },
  {
    name: 'registration edit sheet',
    open: async (page, env, id) => {
      await goTo(`/applications/registration/detail/${id}`)(page, env);
      await page.getByRole('button', { name: 'Düzenle', exact: true }).click();
      await page.getByRole('dialog').waitFor();
      await settle(page);
    },
  },
  {
    name: 'note dialog',
    open: async (page, env, id) => {
      await goTo(`/applications/registration/notes/${id}`)(page, env);
      await page.getByRole('button', { name: 'Ekle', exact: true }).click();
      await page.getByRole('dialog', { name: 'Not Ekle' }).waitFor();
    },
  },
  { name: 'users', open: goTo('/users') },
  { name: 'roles', open: goTo('/users/permissions') },
  { name: 'branches', open: goTo('/lessons/branch') },
  {
    name: 'attendance',
    open: goTo('/lessons/examination', (page) =>
      page.getByRole('tab', { name: 'Yoklama', exact: true }).waitFor(),
    ),
  },
  { name: 'timetable documents', open: goTo('/lessons/timetable') },
  { name: 'homework', open: goTo('/homework/lists') },
  {
    name: 'homework create dialog',
    open: async (page, env) => {
      await goTo('/homework/lists')(page, env);
      await page.getByRole('button', { name: 'Ödev Oluştur', exact: true }).click();
      await page.getByRole('dialog').waitFor();
    },
  },
  { name: 'homework evaluation', open: goTo('/homework/evaluation') },
  { name: 'staff', open: goTo('/employees/lists') },
  { name: 'majors', open: goTo('/employees/majors') },
  { name: 'payments', open: goTo('/finance/operations/lists') },
  { name: 'new payment', open: goTo('/finance/operations/create') },
  { name: 'end-of-day report', open: goTo('/finance/operations/end-of-day-report') },
  { name: 'income and expenses', open: goTo('/finance/income/list') },
  { name: 'income and expense types', open: goTo('/finance/income/types') },
  { name: 'SMS reports', open: goTo('/bulk-transactions/sms-reports') },
  ...layouts.map((layout) => ({ name: `dashboard (${layout})`, open: goTo(`/dashboard?layout=${layout}`) })),
];

const publicScreens = [
  { name: 'sign-in', path: '/auth/login' },
  { name: 'forgot password', path: '/auth/forgot-password' },
  { name: 'registration', path: '/auth/registration' },
];

/** Escape until no dialog or menu is left open (a search field takes the first Escape itself). */
async function closeOverlays(page: Page) {
  const open = page.locator('[role="dialog"], [role="alertdialog"], [role="menu"]');
  for (let attempt = 0; attempt < 3 && (await open.count()) > 0; attempt += 1) {
    await page.keyboard.press('Escape');
    await open
      .first()
      .waitFor({ state: 'detached', timeout: 2000 })
      .catch(() => undefined);
  }
  // Some dialogs (an import under way) keep Escape for themselves; a reload closes them.
  if ((await open.count()) > 0) await page.reload();
}

async function setTheme(page: Page, theme: Theme) {
  await page.evaluate((value) => localStorage.setItem('kelvora.theme', value), theme);
}

function report(findings: Finding[]): string[] {
  return findings.map(
    (finding) =>
      `${finding.screen}: ${finding.rule} (${finding.impact}) ${finding.help}\n  ${finding.targets.join('\n  ')}`,
  );
}

describe('accessibility', () => {
  let env: AuthEnvironment;
  let studentId: number;

  beforeAll(async () => {
    env = await startAuthEnvironment();
    const { token, user } = await apiSignIn(env, ADMIN);
    const list = await callApi<{ results: { id: number }[] }>(
      env.services,
      'GET',
      `/registration/certain/list?id=${user.company_id}&limit=1`,
      undefined,
      token,
    );
    studentId = list.body.results[0]!.id;
  });
  afterAll(async () => {
    await env?.close();
  });

  it.each<Theme>(['light', 'dark'])(
    'finds nothing critical or serious on any main screen (%s)',
    async (theme) => {
      const findings: Finding[] = [];
      const visitor = await env.newPage();
      await visitor.goto(env.url('/auth/login'));
      await setTheme(visitor, theme);
      for (const screen of publicScreens) {
        await visitor.goto(env.url(screen.path));
        await visitor.reload();
        await visitor.locator('h1').first().waitFor();
        findings.push(...(await auditPage(visitor, `${screen.name} (${theme})`)));
      }
      // The code page exists only while a two-factor sign-in is under way.
      await visitor.goto(env.url('/auth/login'));
      await signIn(visitor, TWO_FACTOR, account(env.services, TWO_FACTOR).password);
      await waitForPath(visitor, '/auth/two-factor');
      await visitor.getByLabel('Doğrulama Kodu, 1. hane').waitFor();
      findings.push(...(await auditPage(visitor, `two-factor code (${theme})`)));

      // A profile that has not seen the tour yet, in the theme under audit from its first paint.
      const touring = await env.newPage(async (context) => {
        await context.addInitScript((value) => {
          localStorage.setItem('kelvora.theme', value);
          localStorage.removeItem('kelvora.appearance.v1');
        }, theme);
      });
      await touring.goto(env.url('/auth/login'));
      await signIn(touring, ADMIN, account(env.services, ADMIN).password);
      await waitForPath(touring, '/dashboard');
      await touring.locator('.driver-popover').waitFor({ timeout: 10_000 });
      findings.push(...(await auditPage(touring, `guided tour (${theme})`)));

      const page = await signedInPage(env, ADMIN);
      await setTheme(page, theme);
      await page.reload();
      for (const screen of screens) {
        await screen.open(page, env, studentId);
        expect(await page.evaluate(() => document.documentElement.classList.contains('dark'))).toBe(
          theme === 'dark',
        );
        findings.push(...(await auditPage(page, `${screen.name} (${theme})`)));
        await closeOverlays(page);
      }
      expect(report(findings)).toEqual([]);
    },
    // Some sixty screens, each audited twice.
    240_000,
  );

  // A page that opens, its chunks loaded and its list read, takes longer than one control's focus.
  const PAGE_OPENS = { timeout: 15_000 };

  it('keeps keyboard focus where the user is, from sign-in to a record and back', async () => {
    // The classic layout: one sidebar with the whole menu tree.
    const page = await env.newPage(async (context) => {
      await context.addInitScript(() =>
        localStorage.setItem(
          'kelvora.appearance.v1',
          JSON.stringify({ v: 1, layout: 'demo1', container: 'auto', tourSeen: true, options: {} }),
        ),
      );
    });
    const focused = () =>
      page.evaluate(() => {
        const element = document.activeElement;
        if (!element || element === document.body) return 'body';
        const name =
          element.getAttribute('aria-label') ??
          (element as HTMLElement).innerText?.trim().split('\n')[0] ??
          '';
        return `${element.tagName.toLowerCase()}:${name}`;
      });
    const { password } = account(env.services, ADMIN);

    // Sign in with the keyboard only.
    await page.goto(env.url('/auth/login'));
    await page.getByLabel('Email').focus();
    await page.keyboard.type(ADMIN);
    await page.keyboard.press('Tab');
    await page.keyboard.type(password);
    await page.keyboard.press('Enter');
    await waitForPath(page, '/dashboard');
    await expect.poll(focused, PAGE_OPENS).toBe('h1:Anasayfa');
    await expect.poll(() => page.getByTestId('page-announcer').textContent()).toBe('Anasayfa');

    // The first Tab on a freshly opened page is the skip link, which lands on the heading.
    await page.reload();
    await page.getByRole('heading', { level: 1, name: 'Anasayfa' }).waitFor();
    await page.keyboard.press('Tab');
    expect(await focused()).toBe('a:İçeriğe geç');
    await page.keyboard.press('Enter');
    expect(await focused()).toBe('h1:Anasayfa');

    // The menu: open the students' branch and follow the registrations link.
    const nav = page.getByTestId('sidebar-nav');
    await nav.getByRole('button', { name: 'Öğrenci İşlemleri' }).focus();
    await page.keyboard.press('Enter');
    await nav.getByRole('button', { name: 'Kayıt İşlemleri' }).focus();
    await page.keyboard.press('Enter');
    const link = nav.getByRole('link', { name: 'Başvurular', exact: true });
    await link.focus();
    await page.keyboard.press('Enter');
    await waitForPath(page, '/applications/registration');
    await expect.poll(focused, PAGE_OPENS).toBe('h1:Kayıt Başvuruları');

    // The list's tabs switch with the arrow keys; focus stays on the tab.
    const tabs = page.getByRole('tablist', { name: 'Kayıt durumu' });
    await tabs.getByRole('tab', { name: /Kesin Kayıt/ }).focus();
    await page.keyboard.press('ArrowLeft');
    await expect.poll(focused).toMatch(/^button:Ön Kayıt/);
    await expect.poll(() => page.getByRole('tabpanel').getAttribute('id')).toMatch(/-panel-pre$/);
    // The selected tab controls the panel on the page.
    await expect
      .poll(
        async () =>
          (await tabs.getByRole('tab', { selected: true }).getAttribute('aria-controls')) ===
          (await page.getByRole('tabpanel').getAttribute('id')),
      )
      .toBe(true);
    await page.keyboard.press('ArrowRight');
    await expect.poll(focused).toMatch(/^button:Kesin Kayıt/);
    await page.getByRole('tabpanel').locator('table').waitFor();
    await page.waitForFunction(() => document.querySelectorAll('[aria-busy="true"]').length === 0);

    // Which row of the list holds focus, by its first cell (the student number).
    const rows = page.getByRole('tabpanel').locator('tbody tr');
    const focusedRow = () =>
      page.evaluate(() => {
        const row = document.activeElement?.closest('tr');
        return row ? row.innerText.trim() : null;
      });
    const rowKey = async (index: number) => (await rows.nth(index).innerText()).trim();

    // A destructive confirmation starts on "Vazgeç"; Escape goes back to the row's button.
    await rows.first().getByRole('button', { name: 'Sil', exact: true }).focus();
    const first = await focusedRow();
    await page.keyboard.press('Enter');
    const question = page.getByRole('alertdialog');
    await question.waitFor();
    expect(await focused()).toBe('button:Vazgeç');
    await page.keyboard.press('Escape');
    await question.waitFor({ state: 'detached' });
    await expect.poll(focused).toBe('button:Sil');
    expect(await focusedRow()).toBe(first);

    // Deleting that row: once the list drops it, focus is on the same button of the row that took its place.
    const second = await rowKey(1);
    await page.keyboard.press('Enter');
    await question.waitFor();
    await page.keyboard.press('Tab');
    expect(await focused()).toBe('button:Sil');
    await page.keyboard.press('Enter');
    await question.waitFor({ state: 'detached' });
    await expect.poll(() => rowKey(0)).toBe(second);
    await expect.poll(focusedRow).toBe(second);
    expect(await focused()).toBe('button:Sil');

    // Opening the record puts focus on its heading, the student's name.
    await rows.first().getByRole('button', { name: 'Detay', exact: true }).focus();
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => location.hash.startsWith('#/applications/registration/detail/'));
    const record = await page.evaluate(() => location.hash.replace(/^#/, '').split('?')[0]!);
    await page.waitForFunction(() => {
      const text = document.querySelector('main h1')?.textContent?.trim();
      return Boolean(text) && text !== 'Kayıt Başvuruları' && text !== 'Kayıt Detayı';
    });
    const name = (await page.locator('main h1').first().innerText()).trim();
    await expect.poll(focused, PAGE_OPENS).toBe(`h1:${name}`);

    // The notes tab: its dialog closed with Escape gives focus back to the button that opened it.
    await page.getByRole('link', { name: 'Notlar', exact: true }).focus();
    await page.keyboard.press('Enter');
    await waitForPath(page, record.replace('/detail/', '/notes/'));
    const add = page.getByRole('button', { name: 'Ekle', exact: true });
    await add.focus();
    await page.keyboard.press('Enter');
    const dialog = page.getByRole('dialog', { name: 'Not Ekle' });
    await dialog.waitFor();
    await page.keyboard.press('Escape');
    await dialog.waitFor({ state: 'detached' });
    await expect.poll(focused).toBe('button:Ekle');

    // Back to the list: its heading has focus again.
    await page.goBack();
    await waitForPath(page, record);
    await page.goBack();
    await waitForPath(page, '/applications/registration');
    await expect.poll(focused, PAGE_OPENS).toBe('h1:Kayıt Başvuruları');
  });

  it('offers the skip link first on a full-screen page too', async () => {
    const page = await signedInPage(env, ADMIN);
    await page.goto(env.url('/meetings/live/1'));
    await page.reload();
    await page.locator('main h1').first().waitFor();
    await page.keyboard.press('Tab');
    expect(await page.evaluate(() => document.activeElement?.textContent?.trim())).toBe('İçeriğe geç');
    await page.keyboard.press('Enter');
    expect(
      await page.evaluate(
        () => document.activeElement?.closest('main')?.id ?? document.activeElement?.tagName,
      ),
    ).toBe('kelvora-content');
  });
});
