// The exam-procedure wizard with sheet photos from the mobile reader: the QR
// code on the screen is decoded as the phone would, the reader simulator pairs
// with it over the event socket and sends three photographed LGS-90 sheets,
// which show as three tiles, pass the first-sheet check and end up ranked.
import { execFile } from 'node:child_process';
import { join } from 'node:path';
import { promisify } from 'node:util';
import jsQR from 'jsqr';
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { startAuthEnvironment, toasts, type AuthEnvironment } from './auth-fixture';
import { ADMIN, apiSignIn, signedInPage, waitForPath } from './frame-fixture';

const run = promisify(execFile);
const repoRoot = join(__dirname, '../..');
const reader = join(repoRoot, 'services/tests/tools/mobile-reader.mjs');

// The QR image's pixels, read in the page and decoded here.
async function qrText(page: Page): Promise<string> {
  const image = page.getByRole('img', { name: 'Mobil uygulama ile okutulacak QR kodu' });
  await image.waitFor();
  const pixels = await image.evaluate((img: HTMLImageElement) => {
    const canvas = document.createElement('canvas');
    canvas.width = img.naturalWidth;
    canvas.height = img.naturalHeight;
    const context = canvas.getContext('2d')!;
    context.drawImage(img, 0, 0);
    const data = context.getImageData(0, 0, canvas.width, canvas.height);
    return { width: data.width, height: data.height, data: Array.from(data.data) };
  });
  const code = jsQR(Uint8ClampedArray.from(pixels.data), pixels.width, pixels.height);
  if (!code) throw new Error('QR kodu okunamadı');
  return code.data;
}

describe('sheet photos from the mobile reader', () => {
  let env: AuthEnvironment;
  let page: Page;
  beforeAll(async () => {
    env = await startAuthEnvironment();
    page = await signedInPage(env, ADMIN);
    await page.setViewportSize({ width: 1400, height: 1600 });
  });
  afterAll(async () => {
    await env?.close();
  });

  it('pairs by the QR code, receives three sheets, checks the first and ranks them', async () => {
    await page.goto(env.url('/general-exam/optical/exam-procedures'));
    await waitForPath(page, '/general-exam/optical/exam-procedures');
    await page.getByRole('radio', { name: /Optik Okuyucu ile/ }).check();
    await page.getByRole('button', { name: 'Devam et' }).click();
    await page.getByLabel('Sınav Adı').fill('Mobil Deneme');
    await page.getByRole('radio', { name: 'LGS-90' }).check({ force: true });
    await page.getByRole('button', { name: 'Devam et' }).click();

    const text = await qrText(page);
    expect(text).toContain('"uniqueKey":"token_');
    const { token, user } = await apiSignIn(env, ADMIN);
    const paired = run(
      process.execPath,
      [
        reader,
        '--omr',
        new URL(env.services.omrUrl).origin,
        '--ca',
        join(env.services.dataDir, 'tls', 'ca.pem'),
        '--token',
        token,
        '--company',
        String(user.company_id),
        '--qr',
        text,
      ],
      { env: { ...process.env, KELVORA_ROOT: repoRoot } },
    );
    const tiles = page.getByRole('list', { name: 'Optikler' }).getByRole('img', { name: 'Optik resmi' });
    const { stdout } = await paired;
    expect(stdout).toMatch(/eşleşme: \{ ok: true \}/);
    await expect.poll(() => tiles.count(), { timeout: 30_000 }).toBe(3);
    await page.getByRole('button', { name: 'Optiği kaldır: 3' }).waitFor();
    await page.getByRole('button', { name: 'Devam et' }).click();

    // Türkçe 1–10 of booklets A and B, as the simulator's sheets were filled.
    await page.getByRole('heading', { name: 'Cevap Anahtarı ve Kazanımlar' }).waitFor();
    await page.getByRole('button', { name: 'Devam et' }).click();
    await page.getByText('Lütfen cevap anahtarını doldurun.').waitFor();
    for (const [booklet, letters] of [
      ['A', 'ABCDABCDAB'],
      ['B', 'BBCCDDAABB'],
    ] as const) {
      await page.getByLabel('Kitapçık Türü').selectOption(booklet);
      for (const [i, letter] of [...letters].entries())
        await page
          .getByRole('group', { name: `${i + 1}. soru`, exact: true })
          .getByRole('button', { name: letter, exact: true })
          .click();
    }
    await page.getByRole('button', { name: 'Devam et' }).click();

    await page.getByRole('button', { name: 'İlk Sayfayı Oku' }).click();
    const reading = page.getByLabel('İlk sayfa okuması');
    await reading.waitFor();
    expect(await reading.locator('dd').first().innerText()).toBe('10');
    await page.getByText('Okuma temiz görünüyor. Sınavı başlatabilirsiniz.').waitFor();

    await page.getByRole('button', { name: 'Sınav Sonuçlarını Başlat' }).click();
    await waitForPath(page, '/general-exam/optical/exams');
    await toasts(page).filter({ hasText: 'Sınav okuma işleminiz başarıyla başlatıldı.' }).waitFor();
    const examRow = page.getByRole('row', { name: /Mobil Deneme/ });
    for (let i = 0; i < 60 && !(await examRow.getByText('Tamamlandı').isVisible()); i++) {
      await page.waitForTimeout(500);
      await page.reload();
      await examRow.waitFor();
    }
    await examRow.getByRole('button', { name: 'Sınav Detayları' }).click();
    const rows = page.getByRole('region', { name: 'Sınav sonuçları' }).locator('tbody tr');
    await expect.poll(() => rows.count()).toBe(3);
    const quality = page.getByRole('region', { name: 'Okuma Kalitesi' });
    expect((await quality.locator('dd').allInnerTexts())[0]).toBe('3');
  });
});
