import { describe, expect, it } from 'vitest';
import {
  formatFileSize,
  formatCompactMoney,
  formatMoney,
  formatMoneyInput,
  formatNumber,
  formatPercent,
  moneyInputText,
  nonNegativeCount,
  parseMoneyInput,
  toNumber,
} from '.';

describe('toNumber', () => {
  it.each([
    [12, 12],
    [' 12.5 ', 12.5],
    ['-3', -3],
    ['.5', 0.5],
    ['1e3', 1000],
    ['', null],
    ['12,5', null],
    ['1.250,50', null],
    ['1,250.50', null],
    ['12abc', null],
    ['0x10', null],
    [Number.NaN, null],
    [Number.POSITIVE_INFINITY, null],
    [null, null],
    [true, null],
  ])('%j gives %j', (value, expected) => {
    expect(toNumber(value)).toBe(expected);
  });
});

describe('number and money formats', () => {
  it.each([
    [formatMoney(1250.5), '1.250,50 ₺'],
    [formatMoney('1250.5'), '1.250,50 ₺'],
    [formatMoney(0), '0,00 ₺'],
    [formatMoney(-1234567.891), '-1.234.567,89 ₺'],
    [formatMoney(''), ''],
    [formatMoney('12,5'), ''],
    [formatMoney(null, { empty: '-' }), '-'],
    [formatMoney(10, { symbol: 'TL' }), '10,00 TL'],
    [formatMoney(10, { symbol: false }), '10,00'],
    [formatNumber(1234.5678), '1.234,568'],
    [formatNumber(1234.5, { min: 2 }), '1.234,50'],
    [formatNumber(1.23456, { min: 4, max: 2 }), '1,2346'],
    [formatNumber(1000000), '1.000.000'],
    [formatNumber('x', { empty: '—' }), '—'],
    [formatPercent(12.5, 1), '%12,5'],
    [formatPercent(12.5), '%13'],
    [formatPercent(7, 2), '%7,00'],
    [formatPercent('abc', 1), ''],
  ])('%s is %s', (actual, expected) => {
    expect(actual).toBe(expected);
  });

  it('writes compact money with plain blanks', () => {
    const text = formatCompactMoney(1_250_000);
    expect(text).toMatch(/^1,3 \S+ ₺$/);
    expect(text).not.toMatch(/[\u00a0\u202f]/);
    expect(formatCompactMoney(950)).toBe('950 ₺');
    expect(formatCompactMoney('')).toBe('');
  });

  it('counts only positive values', () => {
    expect([nonNegativeCount(3), nonNegativeCount(-2), nonNegativeCount('x'), nonNegativeCount('4')]).toEqual(
      [3, 0, 0, 4],
    );
  });
});

describe('money input', () => {
  it.each([
    ['1250', '1.250', 1250],
    ['1250,5', '1.250,5', 1250.5],
    ['1.250,567', '1.250,56', 1250.56],
    ['1234567,89', '1.234.567,89', 1234567.89],
    ['12,', '12,', 12],
    [',5', '0,5', 0.5],
    ['007', '7', 7],
    ['12a3 ₺', '123', 123],
    ['1,2,3', '1,23', 1.23],
    ['', '', null],
  ])('typing %j shows %j and means %j', (typed, shown, amount) => {
    expect(formatMoneyInput(typed)).toBe(shown);
    expect(parseMoneyInput(typed)).toBe(amount);
  });

  it('shows stored amounts in the same form', () => {
    expect(moneyInputText(1250.5)).toBe('1.250,50');
    expect(moneyInputText(1000)).toBe('1.000');
    expect(moneyInputText(null)).toBe('');
  });
});

describe('formatFileSize', () => {
  it.each<[unknown, string]>([
    [0, '0 B'],
    [512, '512 B'],
    [21 * 1024 + 300, '21 KB'],
    [1536, '1,5 KB'],
    [1024 * 1024 * 3.25, '3,3 MB'],
    [1024 ** 3 * 12, '12 GB'],
    ['2048', '2 KB'],
    [-1, ''],
    [undefined, ''],
  ])('%j → %j', (value, shown) => {
    expect(formatFileSize(value)).toBe(shown);
  });
});
