import { describe, expect, it } from 'vitest';
import {
  emptyRegistration,
  formatPhone,
  matchRegistrationError,
  registrationBody,
  stepSchemas,
  type StepId,
} from './registration-form';

describe('matchRegistrationError', () => {
  it.each([
    ['Doğrulama kodu hatalı ya da süresi dolmuş.', 'phone_code', 'verify'],
    ['Bu email adresi zaten mevcut.', 'email', 'account'],
    ['EMAIL adresi geçersiz', 'email', 'account'],
    ['Telefon numarası ve email uyuşmuyor', 'email', 'account'],
    ['Telefon numarası kullanılıyor', 'contact_phone', 'account'],
    ['Web site adresi alınmış', 'web_site', 'company'],
    ['VERGİ numarası kayıtlı', 'tax_number', 'company'],
    ['Firma adı kullanılıyor', 'company_name', 'company'],
    ['Davet kodu geçersiz; şifre kontrol edilmedi', 'invitation_code', 'password'],
    ['ŞİFRE çok zayıf', 'password', 'password'],
  ])('%s → %s', (message, field, step) => {
    expect(matchRegistrationError(message)).toMatchObject({ field, step });
  });

  it('tells an existing account apart and matches nothing else', () => {
    expect(matchRegistrationError('Kayıt zaten mevcut')?.exists).toBe(true);
    expect(matchRegistrationError('Email hatalı')?.exists).toBe(false);
    expect(matchRegistrationError('Sunucu meşgul')).toBeNull();
  });
});

function firstError(step: StepId, values: object): string | undefined {
  const result = stepSchemas[step].safeParse({ ...emptyRegistration, ...values });
  return result.success ? undefined : result.error.issues[0].message;
}

describe('step rules', () => {
  const account = {
    contact_name: 'Ayşe',
    contact_surname: 'Yılmaz',
    contact_phone: '5321234567',
    email: 'a@b.co',
  };
  const company = { company_name: 'Deneme Kolej', tax_number: '1234567890', web_site: '' };
  it.each([
    ['account', account, undefined],
    ['account', { ...account, contact_name: ' ' }, 'İletişim için adınızı belirtin.'],
    ['account', { ...account, contact_surname: 'Al' }, 'Minimum 3 karakter belirtin'],
    ['account', { ...account, contact_phone: '532123' }, 'Lütfen geçerli bir telefon numarası belirtin'],
    [
      'account',
      { ...account, contact_phone: '0321234567' },
      'Cep telefonu numaranızı başında 0 olmadan, 5 ile başlayacak şekilde girin',
    ],
    ['company', company, undefined],
    ['company', { ...company, tax_number: '12345a7890' }, 'Vergi numarası yalnızca rakamlardan oluşmalıdır.'],
    ['company', { ...company, tax_number: '123456789' }, 'Minimum 10 karakter girin'],
    [
      'company',
      { ...company, tax_number: '1234567891' },
      'Geçerli bir vergi kimlik numarası girin; numara GİB kontrol hanesiyle uyuşmuyor.',
    ],
    ['company', { ...company, web_site: 'https://okulum.com.tr/' }, undefined],
    ['company', { ...company, web_site: 'okulum' }, 'Lütfen geçerli bir web sitesi belirtin.'],
    ['company', { ...company, web_site: 'ftp://okulum.com' }, 'Lütfen geçerli bir web sitesi belirtin.'],
    ['password', { password: '' }, 'Şifre gerekli'],
    [
      'password',
      { password: 'Kelvora1!', is_invite: true, invitation_code: '' },
      'Lütfen davet kodunuzu girin.',
    ],
    [
      'password',
      { password: 'Kelvora1!', is_invite: true, invitation_code: 'ABC' },
      'Lütfen 10 haneli davet kodunu girin.',
    ],
    ['password', { password: 'Kelvora1!', is_invite: false, invitation_code: 'ABC' }, undefined],
    ['verify', { phone_code: '12345a' }, 'SMS ile gelen 6 haneli kodu girin.'],
  ] as const)('%s %j → %s', (step, values, message) => {
    expect(firstError(step, values)).toBe(message);
  });
});

describe('registrationBody', () => {
  const values = {
    ...emptyRegistration,
    email: '  Yeni.Kurum@Okul.COM ',
    tax_number: '0123456789',
    web_site: '  ',
    password: 'Kelvora1!',
    phone_code: '123456',
  };

  it('keeps a leading zero tax number as text, lower-cases the e-mail and leaves out empty extras', () => {
    const body = registrationBody(values);
    expect(body).toMatchObject({
      email: 'yeni.kurum@okul.com',
      tax_number: '0123456789',
      changepassword: 'Kelvora1!',
    });
    expect(body).not.toHaveProperty('web_site');
    expect(body).not.toHaveProperty('company_fax');
  });

  it('sends other tax numbers as numbers and whatever the hidden fax field holds', () => {
    const body = registrationBody({
      ...values,
      tax_number: '1234567890',
      company_fax: 'x',
      web_site: ' okul.com ',
    });
    expect(body).toMatchObject({ tax_number: 1234567890, company_fax: 'x', web_site: 'okul.com' });
  });
});

describe('formatPhone', () => {
  it.each([
    ['', ''],
    ['53', '(53'],
    ['53212', '(532) 12'],
    ['532123456789', '(532) 123-4567'],
  ])('%s → %s', (digits, shown) => {
    expect(formatPhone(digits)).toBe(shown);
  });
});
