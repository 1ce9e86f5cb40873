// Bulk SMS and card readers in the browser against the real services: configuring the provider and
// sending a personalised message to three students' parents, then a card defined to a student through
// the device simulator, its reading in the device's history, and the toast of a device that is gone.
import { spawn, type ChildProcess } from 'node:child_process';
import { request } from 'node:http';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { callApi, startAuthEnvironment, toasts, type AuthEnvironment } from './auth-fixture';
import { ADMIN, apiSignIn, signedInPage, waitForPath } from './frame-fixture';

const DEVICE_NAME = 'kelvora-kapi-1.local';
const SIMULATOR = fileURLToPath(new URL('../../services/tests/tools/device-simulator.mjs', import.meta.url));

interface Simulator {
  process: ChildProcess;
  port: number;
  controlPort: number;
}

function startSimulator(env: AuthEnvironment, chipId: string): Promise<Simulator> {
  const child = spawn(
    process.execPath,
    [
      SIMULATOR,
      '--api',
      env.services.apiUrl,
      '--ca',
      join(env.services.dataDir, 'tls/ca.pem'),
      '--chip-id',
      chipId,
      '--name',
      DEVICE_NAME,
    ],
    { stdio: ['ignore', 'pipe', 'pipe'] },
  );
  return new Promise((resolve, reject) => {
    let out = '';
    let err = '';
    child.stderr?.on('data', (chunk: Buffer) => (err += chunk.toString()));
    child.stdout?.on('data', (chunk: Buffer) => {
      out += chunk.toString();
      const line = /^ready (.*)$/m.exec(out);
      if (line) {
        const ready = JSON.parse(line[1]!) as { port: number; controlPort: number };
        resolve({ process: child, port: ready.port, controlPort: ready.controlPort });
      }
    });
    child.once('exit', (code) => reject(new Error(`device simulator exited ${code}: ${err}`)));
  });
}

function control<T>(sim: Simulator, method: string, path: string, body?: unknown): Promise<T> {
  return new Promise((resolve, reject) => {
    const req = request(
      {
        host: '127.0.0.1',
        port: sim.controlPort,
        method,
        path,
        headers: { 'content-type': 'application/json' },
      },
      (res) => {
        let text = '';
        res.on('data', (chunk: Buffer) => (text += chunk.toString()));
        res.on('end', () => resolve(JSON.parse(text) as T));
      },
    );
    req.on('error', reject);
    req.end(body === undefined ? undefined : JSON.stringify(body));
  });
}

async function confirmDialog(page: Page, title: string, button: string) {
  const dialog = page.getByRole('alertdialog', { name: title, exact: true });
  await dialog.getByRole('button', { name: button, exact: true }).click();
}

describe('bulk SMS and card readers', () => {
  let env: AuthEnvironment;
  let sim: Simulator;

  beforeAll(async () => {
    env = await startAuthEnvironment(
      {},
      { args: [`--host-resolver-rules=MAP ${DEVICE_NAME} 127.0.0.1`], timezoneId: 'Europe/Istanbul' },
    );
    sim = await startSimulator(env, '3C71BF4A2D10');
  }, 60_000);

  afterAll(async () => {
    sim?.process.kill('SIGTERM');
    await env?.close();
  });

  it('configures a provider and sends a personalised message to three students’ parents', async () => {
    const page = await signedInPage(env, ADMIN);
    await page.goto(env.url('/bulk-transactions/sms'));
    await page.getByRole('button', { name: 'SMS Ayarlarını Yapılandır' }).click();
    const settings = page.getByRole('dialog', { name: 'SMS Entegrasyon Ayarları' });
    await settings.getByLabel('SMS Entegrasyon Türü').selectOption({ label: 'Anadolu İleti' });
    await settings.getByRole('button', { name: 'Kaydet' }).click();
    await expect.poll(() => settings.getByText('username alanı zorunludur').count()).toBe(1);
    await settings.getByLabel('username').fill('okul');
    await expect.poll(() => settings.getByLabel('password').getAttribute('type')).toBe('password');
    await settings.getByLabel('password').fill('Gizli-Parola-7');
    await settings.getByLabel('originator').fill('KELVORA OKL');
    await settings.getByRole('button', { name: 'Kaydet' }).click();
    await expect.poll(() => page.getByText('Entegrasyon tamamlandı').count()).toBe(1);
    await expect.poll(() => page.getByTestId('sms-credit').textContent()).toBe('1000');

    await page.getByRole('button', { name: 'Toplu SMS Gönder' }).click();
    const send = page.getByRole('dialog', { name: 'Toplu SMS Gönderimi' });
    await send.getByLabel('SMS Mesajı').fill('Sayın velimiz, ');
    await send.getByRole('button', { name: 'Kişisel Bilgi Ekle' }).click();
    await send.getByRole('button', { name: /\{AD_SOYAD\}/ }).click();
    await send.getByLabel('SMS Mesajı').press('End');
    await send.getByLabel('SMS Mesajı').pressSequentially(' için toplantı yarın.');
    await send.getByLabel('Sadece Veliler').check();
    const rows = send.getByRole('row').filter({ has: page.getByRole('checkbox') });
    await expect.poll(() => rows.count()).toBeGreaterThan(3);
    const names: string[] = [];
    for (let i = 0; i < 3; i++) {
      const box = rows.nth(i).getByRole('checkbox');
      names.push(((await box.getAttribute('aria-label')) ?? '').replace(/ seç$/, ''));
      await box.check();
    }
    expect(await send.getByTestId('sms-preview').textContent()).toContain(names[0]);
    await expect.poll(() => send.getByText('Seçili Alıcılar (3)').count()).toBe(1);
    await send.getByRole('button', { name: 'SMS Gönder', exact: true }).click();
    await expect
      .poll(() =>
        page.getByText('Seçili 3 alıcıya SMS gönderilecek ve kurumun SMS kredisi kullanılacak.').count(),
      )
      .toBe(1);
    await confirmDialog(page, 'SMS Gönder', 'SMS Gönder');
    await expect
      .poll(() => toasts(page).filter({ hasText: 'SMS gönderimi başarıyla tamamlandı' }).count())
      .toBe(1);

    const sent = (await env.services.outbox()).filter(
      (m) => m.channel === 'sms' && m.text.includes('toplantı yarın'),
    );
    expect(sent.map((m) => m.text).sort()).toEqual(
      names.map((name) => `Sayın velimiz, ${name} için toplantı yarın.`).sort(),
    );
    const packages = new Set(sent.map((m) => (m as { package_id?: string }).package_id));
    expect(packages.size).toBe(1);

    await page.getByRole('button', { name: 'Raporlar' }).click();
    await waitForPath(page, '/bulk-transactions/sms-reports');
    await page.getByRole('button', { name: 'Raporları Getir' }).click();
    const report = page.getByRole('row').filter({ hasText: [...packages][0]! });
    await expect.poll(() => report.count()).toBe(1);
    expect(await report.textContent()).toContain('KELVORA OKL');
    await expect.poll(() => page.getByText('1 Kayıt').count()).toBe(1);
  }, 120_000);

  it('defines a card to a student through the device, shows its reading, and says when the device is gone', async () => {
    const page = await signedInPage(env, ADMIN);
    const { token, user } = await apiSignIn(env, ADMIN);
    const students = await callApi<{ id: number; name_lastname: string }[]>(
      env.services,
      'GET',
      `/esp8266/company/registration/list?company_id=${user.company_id}`,
      undefined,
      token,
    );
    const student = students.body[7]!;

    await page.goto(env.url('/device-operations/my-devices'));
    await page
      .getByRole('row')
      .filter({ hasText: 'Ana giriş kapısı' })
      .getByRole('button', { name: 'Detaylar' })
      .click();
    await expect.poll(() => page.getByText('Öğrenci Kart Geçmişi').count()).toBeGreaterThan(0);

    await page.getByRole('button', { name: 'Ayarlar' }).click();
    await page.getByRole('menuitem', { name: 'Kart Tanımla' }).click();
    const form = page.getByRole('dialog', { name: 'Kart Tanımla' });
    await form.getByLabel('Öğrenci Seçin:').selectOption({ label: student.name_lastname });
    const popup = page.context().waitForEvent('page');
    await form.getByRole('button', { name: 'Tanımla', exact: true }).click();
    await confirmDialog(page, 'Kart Tanımla', 'Tanımla');
    await expect.poll(() => page.getByRole('timer').textContent()).toMatch(/Kalan Süre: \d+ Saniye/);
    // The device's own page opened with the person in its address.
    const devicePage = await popup;
    await devicePage.waitForLoadState();
    expect(await devicePage.locator('#person').textContent()).toBe(student.name_lastname);

    const defined = await control<{ mode: string }>(sim, 'POST', '/tap', { card: '04:5B:7C:19' });
    expect(defined.mode).toBe('defined');
    const reading = await control<{ mode: string }>(sim, 'POST', '/tap', { card: '045b7c19' });
    expect(reading.mode).toBe('reading');
    await page.keyboard.press('Escape');

    await page.reload();
    const first = page.getByRole('row').filter({ hasText: '045B7C19' });
    await expect.poll(() => first.count(), { timeout: 15_000 }).toBe(1);
    expect(await first.textContent()).toContain(student.name_lastname);

    await control(sim, 'POST', '/stop');
    await page.getByRole('button', { name: 'Ayarlar' }).click();
    await page.getByRole('menuitem', { name: 'Yeniden Başlat' }).click();
    await confirmDialog(page, 'Cihaz Yeniden Başlatılacak', 'Yeniden Başlat');
    await expect
      .poll(() =>
        toasts(page)
          .filter({
            hasText: 'Cihazınız internete bağlı değil veya cihazınız ile aynı internete bağlı değilsiniz!',
          })
          .count(),
      )
      .toBe(1);

    await control(sim, 'POST', '/start');
    await page.getByRole('button', { name: 'Ayarlar' }).click();
    await page.getByRole('menuitem', { name: 'Yeniden Başlat' }).click();
    await confirmDialog(page, 'Cihaz Yeniden Başlatılacak', 'Yeniden Başlat');
    await expect
      .poll(() => toasts(page).filter({ hasText: 'Cihazınız yeniden başlatıldı.' }).count())
      .toBe(1);
    const state = await control<{ commands: string[] }>(sim, 'GET', '/state');
    expect(state.commands).toContain('restart');
  }, 120_000);
});
