import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import {
  account,
  appPath,
  latestCode,
  signIn,
  startAuthEnvironment,
  toasts,
  type AuthEnvironment,
} from './auth-fixture';

let env: AuthEnvironment;
beforeAll(async () => {
  env = await startAuthEnvironment();
});
afterAll(() => env?.close());

async function waitForPath(page: Page, path: string) {
  await page.waitForFunction((expected) => (location.hash.replace(/^#/, '') || '/') === expected, path);
}

const next = (page: Page) => page.getByRole('button', { name: 'İlerle' }).click();
const step = (page: Page, title: string) => page.getByRole('region', { name: title });

interface Applicant {
  email: string;
  phone: string;
  taxNumber: string;
  company: string;
  /** How the phone field shows the typed digits. */
  shownPhone?: string;
}

async function fillFirstThreeSteps(page: Page, who: Applicant) {
  const account = step(page, 'Hesap Bilgileri');
  await account.getByLabel('Adınız', { exact: true }).fill('Zeynep');
  await account.getByLabel('Soyadınız').fill('Karaca');
  await account.getByLabel('Telefon Numarası').fill(who.phone);
  if (who.shownPhone) expect(await account.getByLabel('Telefon Numarası').inputValue()).toBe(who.shownPhone);
  await account.getByLabel('Email', { exact: true }).fill(who.email);
  await next(page);

  const company = step(page, 'Kurum Bilgileri');
  await company.getByLabel('Kurum Adı').fill(who.company);
  await company.getByLabel('Vergi No.').fill(who.taxNumber);
  await next(page);

  await step(page, 'Şifre Tanımla').getByLabel('Şifre', { exact: true }).fill('Yeni-Kurum1');
  await next(page);
}

async function verifyPhone(page: Page, phone: string) {
  const verify = step(page, 'Telefon Doğrulama');
  await verify.getByRole('button', { name: 'Doğrulama kodu gönder' }).click();
  await expect
    .poll(() => verify.getByRole('button', { name: /Kodu yeniden gönder \(\d+ sn\)/ }).isDisabled())
    .toBe(true);
  const code = await latestCode(env.services, phone);
  await verify.getByLabel('Doğrulama Kodu, 1. hane').click();
  await page.keyboard.type(code);
}

function createBodies(page: Page) {
  const bodies: Record<string, unknown>[] = [];
  page.on('request', (req) => {
    if (req.url().endsWith('/v1/company/create')) bodies.push(req.postDataJSON() as Record<string, unknown>);
  });
  return bodies;
}

describe('institution registration', () => {
  it('checks each step before moving on, then registers and signs the new user in', async () => {
    const page = await env.newPage();
    const sent = createBodies(page);
    await page.goto(env.url('/auth/registration'));
    await next(page);
    await expect
      .poll(() => step(page, 'Hesap Bilgileri').getByRole('alert').allInnerTexts())
      .toEqual([
        'İletişim için adınızı belirtin.',
        'İletişim için soyadınızı belirtin.',
        'Lütfen telefon numaranızı belirtin',
        'Email adresi zorunludur',
      ]);

    const who = {
      email: 'Zeynep.Karaca@Yeni-Kolej.test',
      phone: '5301112233',
      taxNumber: '0123456789',
      company: 'Yeni Kolej',
      shownPhone: '(530) 111-2233',
    };
    await fillFirstThreeSteps(page, who);
    await verifyPhone(page, who.phone);
    await page.getByRole('button', { name: 'Kaydol' }).click();

    await expect
      .poll(() => toasts(page).allInnerTexts())
      .toContain('Kaydınız tamamlandı, Kelvora ailesine hoş geldiniz!');
    await waitForPath(page, '/dashboard');
    expect(sent).toHaveLength(1);
    expect(sent[0]).toMatchObject({
      email: 'zeynep.karaca@yeni-kolej.test',
      tax_number: '0123456789',
      contact_phone: '5301112233',
      changepassword: 'Yeni-Kurum1',
    });
    expect(sent[0]).not.toHaveProperty('company_fax');
  });

  it('points a refused registration at the field the service names', async () => {
    const page = await env.newPage();
    await page.goto(env.url('/auth/registration'));
    const taken = {
      email: 'yonetici@demo.kelvora.test',
      phone: '5304445566',
      taxNumber: '1234567890',
      company: 'İkinci Kolej',
    };
    await fillFirstThreeSteps(page, taken);
    await verifyPhone(page, taken.phone);
    await page.getByRole('button', { name: 'Kaydol' }).click();

    const verify = step(page, 'Telefon Doğrulama');
    const alert = verify.getByRole('alert').filter({ hasText: 'zaten mevcut' });
    await expect.poll(() => alert.isVisible()).toBe(true);
    expect(await alert.getByRole('link').allInnerTexts()).toEqual(['Giriş yapın', 'şifrenizi sıfırlayın']);

    await page.getByRole('button', { name: 'Geri' }).click();
    await page.getByRole('button', { name: 'Geri' }).click();
    await page.getByRole('button', { name: 'Geri' }).click();
    await expect
      .poll(() => step(page, 'Hesap Bilgileri').getByRole('alert').allInnerTexts())
      .toEqual(['Bu email adresiyle kayıtlı bir hesap zaten mevcut.']);
    expect(appPath(page)).toBe('/auth/registration');
  });
});

describe('forgotten password', () => {
  it('resets the password with the e-mailed code and signs in with the new one', async () => {
    const { email, password } = account(env.services, 'muhasebe@demo.kelvora.test');
    const page = await env.newPage();
    await page.goto(env.url('/auth/forgot-password'));
    await page.getByLabel('Email').fill(email);
    await page.getByRole('button', { name: 'Gönder' }).click();
    await expect
      .poll(() => toasts(page).allInnerTexts())
      .toContain('Şifre sıfırlama bağlantısı email adresinize gönderildi.');

    await page.getByLabel('Şifre', { exact: true }).fill('Muhasebe-1');
    await page.getByRole('button', { name: 'Sıfırla' }).click();
    await expect
      .poll(() => page.getByRole('alert').allInnerTexts())
      .toEqual(['Doğrulama kodu 6 haneli olmalıdır.']);

    await page.getByLabel('Doğrulama Kodu, 1. hane').click();
    await page.keyboard.type(await latestCode(env.services, email));
    await page.getByLabel('Şifre', { exact: true }).fill('Şifre-yeni1');
    await page.getByRole('button', { name: 'Sıfırla' }).click();
    await expect
      .poll(() => page.getByRole('alert').allInnerTexts())
      .toEqual([
        '8 Karakter, Bir Büyük Harf, Bir Küçük Harf, Bir Sayı ve Bir Özel Durum Karakteri İçermelidir',
      ]);
    await page.getByLabel('Şifre', { exact: true }).fill('Muhasebe-1');
    await page.getByRole('button', { name: 'Sıfırla' }).click();
    await expect.poll(() => toasts(page).allInnerTexts()).toContain('Şifreniz başarıyla sıfırlandı.');
    await waitForPath(page, '/auth/login');

    await signIn(page, email, password);
    await expect.poll(() => toasts(page).allInnerTexts()).toContain('Email adresi veya şifre hatalı.');
    await signIn(page, email, 'Muhasebe-1');
    await page.waitForFunction(() => !location.hash.startsWith('#/auth'));
  });
});
