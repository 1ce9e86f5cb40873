import { describe, expect, it } from 'vitest';
import { accountTypeOf, readLedger } from './accounts';
import { ledgerAccountKey, ledgerDirection } from './ledger-rows';
import { plainAmountText, sumLira } from './money';
import { bankBody, bankFormValues, bankSchema, emptyBank } from '../pages/banks-page';

describe('amounts in kuruş', () => {
  it('adds without float noise', () => {
    expect(sumLira([0.1, 0.2])).toBe(0.3);
    expect(sumLira(Array.from({ length: 10 }, () => 99.99))).toBe(999.9);
    expect(sumLira(['250.50', 249.5, 'x', null])).toBe(500);
  });

  it.each([
    [250.5, '250.50'],
    [1000, '1000'],
    [0.07, '0.07'],
    [1234567.89, '1234567.89'],
  ])('writes %s as the plain text %s', (value, text) => {
    expect(plainAmountText(value)).toBe(text);
  });
});

describe('account keys and ledgers', () => {
  it.each([
    ['B-1', 'bank'],
    ['B-12', 'bank'],
    ['K-1', 'cash'],
    ['B', 'cash'],
    ['BANKA-1', 'cash'],
    ['X-B-1', 'cash'],
  ])('%s is a %s key', (key, type) => {
    expect(accountTypeOf(key)).toBe(type);
  });

  it('counts a ledger whose first row has no id as empty, and reads numeric-text totals', () => {
    const empty = readLedger({
      results: [{ price: 0 }],
      totalResults: 1,
      totalIncome: '0',
      totalBalance: '0',
    });
    expect(empty.page.results).toEqual([]);
    expect(empty.page.totalResults).toBe(0);
    const full = readLedger({
      results: [{ id: 4 }],
      totalIncome: '250.5',
      totalExpense: 20,
      totalBalance: '230.50',
    });
    expect(full.page.results).toHaveLength(1);
    expect([full.totalIncome, full.totalExpense, full.totalBalance]).toEqual([250.5, 20, 230.5]);
  });

  it.each([
    ['payments', {}, 'Gelir'],
    ['income-expenses', { type: { type: 'Gider' } }, 'Gider'],
    ['income-expenses', { type: { type: 'Gelir' } }, 'Gelir'],
    ['transfers', { type: 'Gider' }, 'Gider'],
    // A current-account payment ("Gelir" for the holder) left the register.
    ['current-account-activities', { type: 'Gelir' }, 'Gider'],
    ['current-account-activities', { type: 'Gider' }, 'Gelir'],
  ] as const)('a %s row %j shows %s', (kind, row, direction) => {
    expect(ledgerDirection(kind, row)).toBe(direction);
  });

  it('names the side of a transfer that is this account', () => {
    expect(ledgerAccountKey('transfers', { type: 'Gelir', source: 'K-1', target: 'B-1' })).toBe('B-1');
    expect(ledgerAccountKey('transfers', { type: 'Gider', source: 'K-1', target: 'B-1' })).toBe('K-1');
  });
});

describe('bank account form', () => {
  const valid = {
    ...emptyBank,
    bank_id: '4',
    account_name: 'Maaş',
    account_no: '123456',
    bank_branch: 'Kadıköy',
  };
  it.each([
    ['switch on, 0 days', { is_pos: true, blockage_day: '0' }, 'Geçersiz gün sayısı girdiniz.'],
    ['switch on, 366 days', { is_pos: true, blockage_day: '366' }, 'Geçersiz gün sayısı girdiniz.'],
    ['switch on, 1 day', { is_pos: true, blockage_day: '1' }, null],
    ['switch on, 365 days', { is_pos: true, blockage_day: '365' }, null],
    ['switch off, 366 days', { is_pos: false, blockage_day: '366' }, null],
    ['IBAN check digits wrong', { iban: 'TR340006100519786457841326' }, 'Lütfen geçerli bir iban belirtin.'],
    ['account number with letters', { account_no: '12a' }, 'Hesap numarası belirtin.'],
  ])('%s', (_name, changes, message) => {
    const result = bankSchema.safeParse({ ...valid, iban: 'TR330006100519786457841326', ...changes });
    expect(result.success ? null : result.error.issues[0]?.message).toBe(message);
  });

  it('sends no blockage without a terminal, and the stored IBAN without spaces unless edited', () => {
    const row = {
      id: 3,
      unique_id: 'B-3',
      bank_id: 4,
      account_name: 'Maaş',
      account_no: 123456,
      bank_branch: 'Kadıköy',
      iban: 'TR33 0006 1005 1978 6457 8413 26',
      blockage_day: 30,
    };
    const values = bankFormValues(row);
    expect(values).toMatchObject({
      is_pos: true,
      blockage_day: '30',
      account_no: '123456',
      iban: 'TR330006100519786457841326',
    });
    const body = bankBody({ ...values, is_pos: false }, row, new Set(['is_pos']));
    expect(body).toMatchObject({
      blockage_day: null,
      iban: 'TR330006100519786457841326',
      account_no: 123456,
    });
  });
});
