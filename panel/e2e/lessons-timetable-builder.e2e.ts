// The timetable builder against the local services, from an institution with
// classes and branches but no timetable: plans with a shared and a split
// lesson, a teacher's closed day, placing by drag (refused and allowed) and
// from the keyboard, undo and redo, generation (stopped once, then run
// through), saving, a second user saving meanwhile, the conflict, history with
// restore, printing every branch, an older record opened with its notes and
// left as it was stored, and a failed load that keeps the editor closed.
import type { Locator, Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { callApi, type AuthEnvironment, startAuthEnvironment } from './auth-fixture';
import { ADMIN, apiSignIn, signedInPage, waitForPath } from './frame-fixture';

interface BranchRow {
  id: number;
  classes_id: number;
  name: string;
}
interface Employee {
  id: number;
  name: string;
  surname: string;
  job_id: number;
  major_name?: string;
}

const step = (page: Page, label: RegExp) => page.getByRole('tab', { name: label });
const cell = (page: Page, day: number, period: number) =>
  page.locator(`[role=gridcell][data-day="${day}"][data-period="${period}"]`);

describe('timetable builder', () => {
  let env: AuthEnvironment;
  let page: Page;
  let keys: string[];
  let teachers: string[];
  let token: string;
  let companyId: number;

  const printed = () =>
    page.evaluate(() => (window as unknown as { __printed?: string[] }).__printed ?? []);

  beforeAll(async () => {
    env = await startAuthEnvironment();
    const { token: signedIn, user } = await apiSignIn(env, ADMIN);
    token = signedIn;
    companyId = user.company_id;
    const get = async <T>(path: string) =>
      (await callApi<T>(env.services, 'GET', `${path}?company_id=${user.company_id}&page=1&limit=1000`, undefined, token))
        .body;
    const branches = await get<BranchRow[]>('/classesBranch/list');
    const nine = branches.filter((b) => b.name.startsWith('9-')).sort((a, b) => a.name.localeCompare(b.name));
    keys = nine.map((b) => `${b.classes_id}-${b.id}`);
    const staff = await get<{ results: Employee[] } | Employee[]>('/employees/list');
    const rows = Array.isArray(staff) ? staff : staff.results;
    teachers = rows
      .filter((e) => Number(e.job_id) === 1)
      .slice(0, 6)
      .map((e) => `${e.name} ${e.surname}${e.major_name ? ` (${e.major_name})` : ''}`);
    expect(teachers).toHaveLength(6);
    page = await signedInPage(env, ADMIN);
    page.on('pageerror', (error) => console.error('pageerror:', error.message));
    await page.context().addInitScript(() => {
      window.print = function print() {
        const top = window.top as unknown as { __printed?: string[] };
        (top.__printed ??= []).push(document.body?.innerHTML ?? '');
      };
    });
  });
  afterAll(async () => {
    await env?.close();
  });

  const addRow = async (subject: string, teacher: string, hours: number) => {
    await page.getByRole('button', { name: 'Ders Ekle' }).click();
    const row = page.locator('tbody tr[data-row]').last();
    await row.getByLabel('Ders', { exact: true }).fill(subject);
    await row.getByLabel('Öğretmen', { exact: true }).selectOption({ label: teacher });
    await row.getByLabel('Haftalık saat').fill(String(hours));
    return row;
  };
  const rowMenu = async (row: Locator, action: string) => {
    await row.getByRole('button', { name: 'Diğer işlemler' }).click();
    await page.getByRole('button', { name: action }).click();
  };

  it('opens a new institution on the settings step with eight periods from 08:30', async () => {
    await page.goto(env.url('/lessons/timetable/create'));
    await waitForPath(page, '/lessons/timetable/create');
    await expect.poll(() => step(page, /^1\. Genel Ayarlar/).getAttribute('aria-selected')).toBe('true');
    expect(await page.getByLabel('Günlük ders sayısı', { exact: true }).inputValue()).toBe('8');
    expect(await page.getByLabel('1. ders başlangıcı').inputValue()).toBe('08:30');
  });

  it('takes plans for three branches with a shared PE and a split language lesson', async () => {
    await step(page, /^2\. Ders Planı/).click();
    const branch = page.getByLabel('Şube', { exact: true });
    await branch.selectOption(keys[0]!);
    await addRow('Matematik', teachers[0]!, 4);
    const pe = await addRow('Beden Eğitimi', teachers[1]!, 2);
    await rowMenu(pe, 'Başka şubeyle ortak yap');
    const share = page.getByRole('dialog', { name: 'Ortak ders' });
    await share.getByRole('checkbox', { name: /9-B/ }).check();
    await share.getByRole('button', { name: 'Ortak Yap' }).click();
    await page.getByText('ile birlikte yapılır', { exact: false }).waitFor();

    await branch.selectOption(keys[1]!);
    expect(await page.locator('tbody tr[data-row]').count()).toBe(1);
    await addRow('Türkçe', teachers[2]!, 4);

    // The plan check's finding shows under the row it names, and goes once the row is mended.
    await page.getByRole('button', { name: 'Ders Ekle' }).click();
    const blank = page.getByRole('list', { name: '(adsız ders) satırının sorunları' });
    await expect.poll(() => blank.textContent()).toContain('ders adı boş bir plan satırı var.');
    expect(await page.locator('tbody tr[data-row]').last().getByLabel('Ders', { exact: true }).getAttribute('aria-invalid')).toBe(
      'true',
    );
    await page.locator('tbody tr[data-row]').last().getByRole('button', { name: 'Satırı sil' }).click();
    await expect.poll(() => blank.count()).toBe(0);

    // The shared PE already holds the same values in both branches: nothing to apply.
    await page.getByRole('button', { name: 'Bu satırın değerlerini bütün şubelere uygula' }).click();
    await page.getByText('Ortak dersin değerleri bütün şubelerde zaten aynı.').waitFor();

    await branch.selectOption(keys[2]!);
    await addRow('Tarih', teachers[3]!, 3);
    const language = await addRow('Almanca', teachers[4]!, 2);
    await rowMenu(language, 'Gruplara böl');
    await page.getByLabel('2. grup dersi').fill('Fransızca');
    await page.getByLabel('2. grup öğretmeni').selectOption({ label: teachers[5]! });
    await expect.poll(() => page.locator('tbody tr[data-row]').last().getByLabel('Ders', { exact: true }).inputValue()).toBe(
      'Almanca / Fransızca',
    );
    await expect.poll(() => step(page, /^2\. Ders Planı/).textContent()).toContain('şubenin planı eksik');
  });

  it('closes a whole day for a teacher', async () => {
    await step(page, /^3\. Öğretmenler/).click();
    await page.getByRole('button', { name: new RegExp(`^${teachers[0]!.split(' (')[0]}`) }).click();
    await page.getByRole('button', { name: 'Pazartesi', exact: true }).click();
    expect(await page.getByRole('button', { name: 'Pazartesi 1. ders uygun değil' }).getAttribute('aria-pressed')).toBe(
      'true',
    );
  });

  it('refuses a drop where the teacher is unavailable, places on a free cell, undoes and redoes', async () => {
    await step(page, /^4\. Program/).click();
    await page.getByLabel('Şube', { exact: true }).selectOption(keys[0]!);
    const tray = page.getByRole('region', { name: 'Plandaki dersler' });
    await tray.getByRole('button', { name: /^Matematik/ }).dragTo(cell(page, 0, 0));
    await page.getByText('saatinde uygun değil', { exact: false }).first().waitFor();
    expect(await cell(page, 0, 0).getAttribute('aria-label')).toContain('boş');

    await tray.getByRole('button', { name: /^Matematik/ }).dragTo(cell(page, 1, 0));
    await expect.poll(() => cell(page, 1, 0).getAttribute('aria-label')).toContain('Matematik');
    await page.getByText('Kaydedilmemiş değişiklikler').first().waitFor();

    await page.getByRole('button', { name: 'Geri al' }).click();
    await expect.poll(() => cell(page, 1, 0).getAttribute('aria-label')).toContain('boş');
    await page.getByRole('button', { name: 'Yinele' }).click();
    await expect.poll(() => cell(page, 1, 0).getAttribute('aria-label')).toContain('Matematik');
  });

  it('moves a lesson and clears it from the keyboard, and undoes both', async () => {
    await cell(page, 1, 0).click();
    await cell(page, 1, 0).press(' ');
    await page.keyboard.press('ArrowRight');
    await page.keyboard.press(' ');
    await expect.poll(() => cell(page, 1, 1).getAttribute('aria-label')).toContain('Matematik');
    expect(await cell(page, 1, 0).getAttribute('aria-label')).toContain('boş');
    await page.keyboard.press('Delete');
    await expect.poll(() => cell(page, 1, 1).getAttribute('aria-label')).toContain('boş');

    await page.getByRole('button', { name: 'Geri al' }).click();
    await expect.poll(() => cell(page, 1, 1).getAttribute('aria-label')).toContain('Matematik');
    await page.getByRole('button', { name: 'Geri al' }).click();
    await expect.poll(() => cell(page, 1, 0).getAttribute('aria-label')).toContain('Matematik');
    expect(await cell(page, 1, 1).getAttribute('aria-label')).toContain('boş');
  });

  /** Presses "Otomatik Oluştur", past the warnings before a run when there are any. */
  const startRun = async (settled: Locator) => {
    await page.getByRole('button', { name: 'Otomatik Oluştur' }).click();
    const before = page.getByRole('dialog', { name: 'Oluşturmadan önce' });
    await Promise.race([before.waitFor(), settled.waitFor()]);
    if (await before.isVisible()) await before.getByRole('button', { name: 'Yine de Oluştur' }).click();
  };

  it('shows the progress of a run and stops it on "Durdur", then a full run places every planned hour', async () => {
    // The worker gets its engine late, so the run is still going when "Durdur" is pressed.
    let held = 0;
    const wasm = '**/*.wasm';
    await page.context().route(wasm, async (route) => {
      held += 1;
      await new Promise((resolve) => setTimeout(resolve, 1500));
      await route.continue();
    });
    const running = page.getByRole('dialog', { name: 'Program oluşturuluyor' });
    await startRun(running);
    await running.getByRole('progressbar', { name: 'Yerleşen ders saatleri' }).waitFor();
    await running.getByRole('button', { name: 'Durdur' }).click();
    const stopped = page.getByText('(İyileştirme durduruldu.)', { exact: false });
    await stopped.waitFor();
    await page.context().unroute(wasm);
    expect(held).toBeGreaterThan(0);
    expect(await running.count()).toBe(0);
    expect(await stopped.textContent()).toMatch(/Plandaki 17 ders saatinden \d+ saat yerleşmedi/);
    await page.getByRole('button', { name: 'Özeti kapat' }).click();

    const summary = page.getByText('ders saatinin tamamı yerleşti.', { exact: false });
    await startRun(summary);
    await summary.waitFor();
    expect(await summary.textContent()).toContain('Plandaki 17 ders saatinin tamamı yerleşti.');
    expect(await cell(page, 1, 0).getAttribute('aria-label')).toContain('Matematik');
    expect(await step(page, /^4\. Program/).textContent()).toContain('tamam');
  });

  it('saves, then loses a race to a second user and reloads the latest version', async () => {
    await page.getByRole('button', { name: 'Kaydet', exact: true }).click();
    await page.getByText('Ders programı kaydedildi', { exact: true }).waitFor();
    await expect.poll(() => page.getByText('Kaydedilmemiş değişiklikler').count()).toBe(0);

    const other = await signedInPage(env, ADMIN);
    await other.goto(env.url('/lessons/timetable/create'));
    await waitForPath(other, '/lessons/timetable/create');
    await expect.poll(() => step(other, /^4\. Program/).getAttribute('aria-selected')).toBe('true');
    await other.getByLabel('Şube', { exact: true }).selectOption(keys[0]!);
    await cell(other, 1, 0).click();
    await cell(other, 1, 0).press('l');
    await expect.poll(() => cell(other, 1, 0).getAttribute('aria-label')).toContain('kilitli');
    await other.getByRole('button', { name: 'Kaydet', exact: true }).click();
    await other.getByText('Ders programı kaydedildi', { exact: true }).waitFor();

    await cell(page, 1, 0).click();
    await cell(page, 1, 0).press('l');
    await page.getByRole('button', { name: 'Kaydet', exact: true }).click();
    const dialog = page.getByRole('alertdialog', { name: 'Program başka biri tarafından kaydedildi' });
    await dialog.waitFor();
    await dialog.getByRole('button', { name: 'Kapat' }).click();
    await page.getByText('Kayıt kapalı: program başka biri tarafından kaydedildi').waitFor();
    // Saving stays refused: the dialog comes back instead of a request.
    await page.getByRole('button', { name: 'Kaydet', exact: true }).click();
    await dialog.getByRole('button', { name: 'Kapat' }).click();

    await page.getByRole('button', { name: 'Son Hâli Yükle' }).click();
    const ask = page.getByRole('alertdialog', { name: 'Son hâli yüklensin mi?' });
    await ask.getByText('SİLİNECEK', { exact: false }).waitFor();
    await ask.getByRole('button', { name: 'Son Hâli Yükle' }).click();
    await page.getByText('Ders programının son hâli yüklendi').waitFor();
    await expect.poll(() => page.getByText('Kayıt kapalı', { exact: false }).count()).toBe(0);
    await page.getByLabel('Şube', { exact: true }).selectOption(keys[0]!);
    expect(await cell(page, 1, 0).getAttribute('aria-label')).toContain('kilitli');
    await other.context().close();
  });

  it('restores the earlier version from the history', async () => {
    await step(page, /^5\. Kaydet ve Yazdır/).click();
    const versions = page.getByRole('list', { name: 'Eski sürümler' });
    await versions.getByRole('listitem').first().waitFor();
    expect(await versions.getByRole('listitem').count()).toBe(1);
    await versions.getByRole('button', { name: 'Geri Yükle' }).click();
    const ask = page.getByRole('alertdialog', { name: 'Bu sürüm geri yüklensin mi?' });
    await ask.getByRole('button', { name: 'Geri Yükle' }).click();
    await page.getByText('Seçilen sürüm geri yüklendi').waitFor();
    await expect.poll(() => versions.getByRole('listitem').count()).toBe(2);

    await step(page, /^4\. Program/).click();
    await page.getByLabel('Şube', { exact: true }).selectOption(keys[0]!);
    const restored = await cell(page, 1, 0).getAttribute('aria-label');
    expect(restored).toContain('Matematik');
    expect(restored).not.toContain('kilitli');
  });

  it('prints every branch with lessons, one page each, with the plan list and the signature boxes', async () => {
    await step(page, /^5\. Kaydet ve Yazdır/).click();
    await page.evaluate(() => ((window as unknown as { __printed: string[] }).__printed = []));
    await page.getByRole('button', { name: 'Bütün Şubeleri Yazdır (3 sayfa)' }).click();
    await expect.poll(async () => (await printed()).length).toBe(1);
    const html = (await printed())[0]!;
    expect(html.match(/data-print-page=""/g)).toHaveLength(3);
    expect(html).toContain('9-A Sınıfı Haftalık Ders Programı');
    expect(html).toContain('EĞİTİM - ÖĞRETİM YILI');
    expect(html).toContain('Müdür Yardımcısı');
    expect(html).toContain('Almanca');
  });

  it('opens an older record with its notes and leaves it as stored until saved', async () => {
    type Stored = { revision: string; settings: Record<string, unknown> } & Record<string, unknown>;
    const load = async () =>
      (await callApi<Stored>(env.services, 'GET', `/timetable/list-new?company_id=${companyId}`, undefined, token)).body;
    const { revision, ...current } = await load();
    // Written by an older panel: no work days and no plans, only the weeks.
    const { workDays: _days, plans: _plans, ...settings } = current.settings;
    const older = { ...current, settings };
    const saved = await callApi<{ revision: string }>(
      env.services,
      'POST',
      '/timetable/create-new',
      { company_id: companyId, ...older, base_revision: revision },
      token,
    );
    expect(saved.status).toBe(200);

    await page.reload();
    const notes = page.getByRole('status').filter({ hasText: 'Eski kayıt yeni düzene taşındı' });
    await notes.waitFor();
    expect(await notes.textContent()).toContain('3 şubenin ders planı mevcut programdan türetildi.');
    expect(await step(page, /^1\. Genel Ayarlar/).getAttribute('aria-selected')).toBe('true');
    expect(await step(page, /^1\. Genel Ayarlar/).textContent()).toContain('onay bekliyor');
    await notes.getByRole('button', { name: 'Anladım' }).click();
    await expect.poll(() => notes.count()).toBe(0);
    await page.getByRole('button', { name: 'Günler Doğru' }).click();
    await expect.poll(() => step(page, /^1\. Genel Ayarlar/).textContent()).toContain('tamam');

    // Opening and reading it changed nothing that is stored.
    const { revision: after, ...stored } = await load();
    expect(after).toBe(saved.body.revision);
    expect(stored).toEqual(older);

    // Someone saves over it; restoring the older record loads it again, and it asks again.
    const newer = await callApi(
      env.services,
      'POST',
      '/timetable/create-new',
      { company_id: companyId, ...current, base_revision: after },
      token,
    );
    expect(newer.status).toBe(200);
    await step(page, /^5\. Kaydet ve Yazdır/).click();
    const versions = page.getByRole('list', { name: 'Eski sürümler' });
    await versions.getByRole('button', { name: 'Geri Yükle' }).first().click();
    await page.getByRole('alertdialog', { name: 'Bu sürüm geri yüklensin mi?' }).getByRole('button', { name: 'Geri Yükle' }).click();
    await page.getByText('Seçilen sürüm geri yüklendi').waitFor();
    await notes.waitFor();
    expect(await step(page, /^1\. Genel Ayarlar/).textContent()).toContain('onay bekliyor');
    expect((await load()).settings).toEqual(settings);
  });

  it('never opens the editor on a timetable it could not read, and opens it once the load is retried', async () => {
    const load = '**/timetable/list-new*';
    await page.route(load, (route) => route.fulfill({ status: 500, contentType: 'application/json', body: '{}' }));
    await page.reload();
    const failed = page.getByRole('alert').filter({ hasText: 'Ders programı yüklenemedi' });
    await failed.waitFor();
    expect(await failed.textContent()).toContain('Kayıtlı program alınamadığı için düzenleme açılmadı');
    await page.getByText('Ders programları alınırken bir hata oluştu').first().waitFor();
    expect(await page.getByRole('tablist', { name: 'Ders programı adımları' }).count()).toBe(0);
    expect(await page.getByRole('button', { name: 'Kaydet', exact: true }).count()).toBe(0);

    await page.unroute(load);
    await failed.getByRole('button', { name: 'Tekrar Dene' }).click();
    await page.getByRole('tablist', { name: 'Ders programı adımları' }).waitFor();
    expect(await failed.count()).toBe(0);
  });
});
