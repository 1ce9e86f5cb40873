import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { startAuthEnvironment, type AuthEnvironment } from './auth-fixture';
import { ADMIN, signedInPage, waitForPath } from './frame-fixture';

const repoRoot = join(__dirname, '../..');
const tool =
  process.env.KELVORA_OMR_BIN ??
  join(process.env.KELVORA_BUILD ?? join(repoRoot, 'build'), 'omr', 'kelvora-omr');
const work = mkdtempSync(join(tmpdir(), 'kelvora-optical-e2e-'));

// A phone photo of the 4-lesson form, 3° askew, with the given marks.
function photo(name: string, answers: Record<string, string>) {
  writeFileSync(join(work, `${name}.json`), JSON.stringify(answers));
  const out = join(work, `${name}.jpg`);
  execFileSync(tool, [
    'render',
    join(repoRoot, 'omr/forms/lgs-4.json'),
    '--answers',
    join(work, `${name}.json`),
    '--degrade',
    'rotate3',
    '--out',
    out,
  ]);
  return out;
}

// Drags over the canvas between two points given in the form's own 1240-pixel page.
async function drawRegion(page: Page, from: [number, number], to: [number, number]) {
  const image = page.getByRole('img', { name: 'Boş optik form' });
  const box = (await image.boundingBox())!;
  const at = ([x, y]: [number, number]) =>
    [box.x + (x * box.width) / 1240, box.y + (y * box.width) / 1240] as const;
  await page.mouse.move(...at(from));
  await page.mouse.down();
  await page.mouse.move(...at([(from[0] + to[0]) / 2, (from[1] + to[1]) / 2]), { steps: 4 });
  await page.mouse.move(...at(to), { steps: 4 });
  await page.mouse.up();
}

describe('optical form designer', () => {
  let env: AuthEnvironment;
  let page: Page;
  beforeAll(async () => {
    env = await startAuthEnvironment();
    page = await signedInPage(env, ADMIN);
    await page.setViewportSize({ width: 1500, height: 2200 });
  });
  afterAll(async () => {
    await env?.close();
    rmSync(work, { recursive: true, force: true });
  });

  it('designs, calibrates and publishes a form from a photographed blank', async () => {
    const blank = photo('blank', {});
    const turkce = Object.fromEntries(
      Array.from({ length: 20 }, (_, i) => [`turkce${i + 1}`, 'ABCD'[i % 4]!]),
    );
    const sample = photo('sample', { ...turkce, turkce3: '', tc: '12345678901', kitapcik: 'B' });

    await page.goto(env.url('/general-exam/optical/form/designer/new'));
    await waitForPath(page, '/general-exam/optical/form/designer/new');
    await page.getByLabel('Form Görseli Seç').setInputFiles(blank);
    await page.getByRole('img', { name: 'Boş optik form' }).waitFor();
    await page.getByText('Köşe işaretleriyle hizalama').waitFor();

    await drawRegion(page, [130, 1065], [300, 1685]);
    await page.getByText('20 satır × 4 şık').waitFor();
    await page.getByLabel('Ders Adı').fill('Türkçe');

    await drawRegion(page, [90, 180], [470, 520]);
    await page.getByText('11 satır × 10 şık').waitFor();
    await page.getByLabel('Alan Tipi').selectOption('identity');

    await drawRegion(page, [90, 570], [180, 615]);
    await page.getByText('1 satır × 2 şık').waitFor();
    await page.getByLabel('Alan Tipi').selectOption('booklet');
    await page.getByLabel('Özet').getByText('Ders: 1 • Soru: 20 • Alan: 3').waitFor();

    const publish = page.getByRole('button', { name: 'Yayınla' });
    await page.getByLabel('Form Adı').fill('Deneme Optiği');
    await page.getByRole('button', { name: 'Taslağı Kaydet' }).click();
    await page.getByText('Form taslağı kaydedildi.').waitFor();
    expect(await publish.isDisabled()).toBe(true);
    expect(await publish.getAttribute('title')).toBe('Önce kalibrasyon yapın');

    await page.getByLabel('Dolu Örnek Form Yükle').setInputFiles(sample);
    await page.getByText('Kalibrasyon tamamlandı. Okunan değerleri kontrol edin.').waitFor();
    await page.getByRole('img', { name: 'Okuma sonucu' }).waitFor();
    const readings = page.getByRole('list', { name: 'Okunan değerler' });
    await readings.getByText('turkce1: A', { exact: true }).waitFor();
    await readings.getByText('turkce3: boş', { exact: true }).waitFor();
    await readings.getByText('tc11: 1', { exact: true }).waitFor();
    await readings.getByText('kitapcik1: B', { exact: true }).waitFor();

    await publish.click();
    await page.getByText('Form yayınlandı. Artık sınav okumada kullanabilirsiniz.').waitFor();
    await page.getByText('Yayında').first().waitFor();

    await page.goto(env.url('/general-exam/optical/form/list'));
    await waitForPath(page, '/general-exam/optical/form/list');
    const card = page.getByRole('heading', { name: 'Deneme Optiği' }).locator('..').locator('..');
    await card.getByText('Yayında').waitFor();
    await card.getByText('1 ders · 20 soru').waitFor();
    await page.getByRole('heading', { name: 'TYT-120' }).waitFor();
  });

  it('shows the form list and a stored form that fail to load as errors, never as empty', async () => {
    await page.route('**/omr/designer/form/list?*', (route) => route.fulfill({ status: 503, body: '' }));
    try {
      await page.goto(env.url('/general-exam/optical/form/list'));
      await page.reload();
      await page.getByText('Bir şeyler ters gitti.').waitFor();
      expect(await page.getByText('Henüz tanımlı optik formunuz yok').count()).toBe(0);
    } finally {
      await page.unroute('**/omr/designer/form/list?*');
    }
    await page.getByRole('button', { name: 'Tekrar Dene' }).click();
    const card = page.getByRole('heading', { name: 'Deneme Optiği' }).locator('..').locator('..');
    await card.waitFor();

    // The designer does not open a stored form empty, where saving would replace its design.
    await page.route('**/omr/designer/form/detail?*', (route) => route.fulfill({ status: 503, body: '' }));
    try {
      await card.getByRole('button', { name: 'Görüntüle / Düzenle' }).click();
      await page.getByText('Bir şeyler ters gitti.').waitFor();
      expect(await page.getByRole('button', { name: 'Yayınla' }).count()).toBe(0);
    } finally {
      await page.unroute('**/omr/designer/form/detail?*');
    }
    await page.getByRole('button', { name: 'Tekrar Dene' }).click();
    await page.getByText('Yayında').first().waitFor();
    expect(await page.getByText('Bir şeyler ters gitti.').count()).toBe(0);
  });
});
