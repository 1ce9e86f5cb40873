import { describe, expect, it } from 'vitest';
import {
  digitsOnly,
  formatIban,
  ibanInput,
  isIdentityNumber,
  isTaxNumber,
  isTurkishIban,
  passesIbanChecksum,
  passesIdentityChecksum,
} from './identity-checks';

describe('identity-checks: isIdentityNumber and isTaxNumber', () => {
  it.each([
    ['12345678901', true, false],
    ['1234567890', false, true],
    ['123456789012', false, false],
    ['1234567890a', false, false],
    [' 12345678901', false, false],
    ['', false, false],
  ])('%j: identity %s, tax %s', (text, identity, tax) => {
    expect(isIdentityNumber(text)).toBe(identity);
    expect(isTaxNumber(text)).toBe(tax);
  });

  it('keeps digits only, up to the limit', () => {
    expect(digitsOnly('0 (532) 123-45-67', 10)).toBe('0532123456');
    expect(digitsOnly('ab12')).toBe('12');
  });
});

describe('identity-checks: IBAN', () => {
  it.each([
    ['TR330006100519786457841326', true],
    ['TR33 0006 1005 1978 6457 8413 26', true],
    ['tr330006100519786457841326', true],
    ['TR330006100519786457841327', false], // last digit changed
    ['TR340006100519786457841326', false], // check digits changed
    ['TR33000610051978645784132', false], // 23 digits
    ['DE89370400440532013000', false], // valid, but not Turkish
    ['', false],
  ])('%j is a Turkish IBAN: %s', (iban, valid) => {
    expect(isTurkishIban(iban)).toBe(valid);
  });

  it('checks other countries by the same mod-97 rule', () => {
    expect(passesIbanChecksum('DE89370400440532013000')).toBe(true);
    expect(passesIbanChecksum('GB82WEST12345698765432')).toBe(true);
    expect(passesIbanChecksum('GB82WEST12345698765433')).toBe(false);
  });

  it('shows groups of four and keeps typing to "TR" and 24 digits', () => {
    expect(formatIban('TR330006100519786457841326')).toBe('TR 3300 0610 0519 7864 5784 1326');
    expect(ibanInput('tr33 0006-1005 x')).toBe('TR3300061005');
    expect(ibanInput('330006100519786457841326999')).toBe('TR330006100519786457841326');
    expect(ibanInput('')).toBe('TR');
  });
});

describe('identity-checks: passesIdentityChecksum', () => {
  it.each([
    ['10000000146', true],
    ['10000000147', false], // last check digit wrong
    ['10000000156', false], // tenth digit wrong
    ['01234567890', false], // starts with 0
    ['1000000014', false], // ten digits
  ])('%s', (text, valid) => {
    expect(passesIdentityChecksum(text)).toBe(valid);
  });
});
