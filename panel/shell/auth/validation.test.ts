import { describe, expect, it } from 'vitest';
import { EMAIL_PATTERN, STRONG_PASSWORD, isSafeReturnPath, isValidTaxNumber } from './validation';

describe('EMAIL_PATTERN', () => {
  it.each([
    ['yonetici@demo.kelvora.test', true],
    ['Ayşe.Çelik@okul.com.tr', true],
    ['a+b@x.io', true],
    ['"iki kelime"@okul.org', true],
    ['öğretmen@kurs.xn--mk1a', true],
    ['a..b@x.com', false],
    ['.a@x.com', false],
    ['a@x', false],
    ['a@x.c0m1', false],
    ['a b@x.com', false],
    ['a@@x.com', false],
    ['@x.com', false],
  ])('%s → %s', (email, valid) => {
    expect(EMAIL_PATTERN.test(email)).toBe(valid);
  });
});

describe('STRONG_PASSWORD', () => {
  it.each([
    ['Kelvora1!', true],
    ['abcD3fgh.', true],
    ['kelvora1ş', false],
    ['Şifreli1a', false],
    ['ŞifreÇok1', false],
    ['ŞifreCok1', true],
    ['Kelvora1', false],
    ['Kel1!a', false],
    ['KELVORA1!', false],
    ['Kelvora!!', false],
  ])('%s → %s', (password, valid) => {
    expect(STRONG_PASSWORD.test(password)).toBe(valid);
  });
});

describe('isValidTaxNumber', () => {
  it.each([
    ['1234567890', true],
    ['1234567892', false],
    ['0123456789', true],
    ['0123456788', false],
    ['0000000000', false],
    ['0000000001', true],
    ['123456789', false],
    ['12345678ab', false],
  ])('%s → %s', (value, valid) => {
    expect(isValidTaxNumber(value)).toBe(valid);
  });
});

describe('isSafeReturnPath', () => {
  it.each([
    ['/finance/payments?page=2#top', true],
    ['/', true],
    ['//evil.example', false],
    ['/\\evil.example', false],
    ['/logout', false],
    ['/auth', false],
    ['/auth/login?x=1', false],
    ['/authority', true],
    ['https://evil.example', false],
    ['', false],
  ])('%s → %s', (path, safe) => {
    expect(isSafeReturnPath(path)).toBe(safe);
  });
});
