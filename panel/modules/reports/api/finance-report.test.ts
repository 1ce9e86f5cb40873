import { describe, expect, it } from 'vitest';
import {
  generalWorkbook,
  instalmentColumns,
  percentText,
  rateTone,
  remainingOf,
  summarised,
  type GeneralRow,
} from './finance-report';

const payments = (count: number, price = 100) => Array.from({ length: count }, () => ({ price }));

describe('the general grid', () => {
  it.each([
    ['no rows', [], 24],
    ['at most 24 payments', [{ payments: payments(3) }, { payments: payments(24) }], 24],
    ['a student with 30 payments', [{ payments: payments(2) }, { payments: payments(30) }], 30],
  ])('%s gives %i instalment columns', (_name, rows, count) => {
    expect(instalmentColumns(rows as GeneralRow[])).toBe(count);
  });

  it.each([
    [
      'fee 10.000, paid 2.500 and 1.000',
      { registration_fee: 10000, payments: [{ price: 2500 }, { price: 1000 }] },
      6500,
    ],
    [
      'a missing price counts 0',
      { registration_fee: '500', payments: [{ price: null }, { price: '0.10' }] },
      499.9,
    ],
    ['tenths stay exact', { registration_fee: 0.3, payments: [{ price: 0.1 }, { price: 0.2 }] }, 0],
    ['no fee: empty', { registration_fee: null, payments: [{ price: 5 }] }, null],
  ])('%s', (_name, row, remaining) => {
    expect(remainingOf(row as GeneralRow)).toBe(remaining);
  });

  it('the export sums the rows it shows, a row without a first payment included', () => {
    const rows: GeneralRow[] = [
      { name_lastname: 'A', registration_fee: 10000, payments: [{ price: 2500 }, { price: 1000 }] },
      { name_lastname: 'B', registration_fee: 4000, payments: [] },
      { name_lastname: 'C', registration_fee: 3000, payments: [null, { price: 500 }] },
    ];
    const sheet = generalWorkbook(rows).sheets[0]!;
    expect(sheet.name).toBe('Finans Raporu');
    expect(sheet.columns.map((c) => c.header)).toEqual([
      '',
      'Adı Soyadı',
      ...Array.from({ length: 24 }, (_, k) => `${k + 1}.TAKSİT`),
      'TOPLAM',
      'KALAN',
    ]);
    expect(sheet.summaryRows).toEqual([{ total: 17000, remaining: 6500 + 4000 + 2500 }]);
    const kalan = sheet.columns.at(-1)!;
    expect(rows.map((row, index) => kalan.value!(row, index))).toEqual([6500, 4000, 2500]);
  });
});

describe('rates', () => {
  it.each([
    [79.96, '%80.0', 'warning'],
    [80, '%80.0', 'success'],
    [50, '%50.0', 'warning'],
    [49.99, '%50.0', 'danger'],
    [undefined, '%0', 'danger'],
  ])('%s shows %s in the %s tone', (value, text, tone) => {
    expect(percentText(value)).toBe(text);
    expect(rateTone(value)).toBe(tone);
  });

  it('an answer without results is no rows and no summary', () => {
    expect(summarised([1, 2])).toEqual({ results: [], summary: null });
    expect(summarised({ results: [{ a: 1 }] })).toEqual({ results: [{ a: 1 }], summary: null });
  });
});
