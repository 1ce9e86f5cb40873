import ExcelJS from 'exceljs';
import { describe, expect, it } from 'vitest';
import { buildWorkbook } from '@shell/export';
import {
  bulkCount,
  completedWorkbook,
  delayTone,
  methodAccountErrors,
  neverPaid,
  overdueWorkbook,
  selectionTotal,
  transferDescription,
} from './payment-actions';
import type { PaymentMethod, PaymentRow } from './payment-calls';

describe('bulk counts', () => {
  it.each([
    ['the answer counts', { deletedCount: 4 }, 4],
    ['numeric text', { deletedCount: '3' }, 3],
    ['zero means the selection', { deletedCount: 0 }, 6],
    ['"0" means the selection', { deletedCount: '0' }, 6],
    ['no count', { success: true }, 6],
    ['text that is no number', { deletedCount: 'çok' }, 6],
    ['an empty answer', '', 6],
  ])('%s', (_name, answer, count) => {
    expect(bulkCount(answer, 'deletedCount', 6)).toBe(count);
  });

  it('adds the selection in kuruş, an unreadable price counting 0', () => {
    const rows = [{ price: 0.1 }, { price: 0.2 }, { price: 'yok' }, {}] as unknown as PaymentRow[];
    expect(selectionTotal(rows)).toBe(0.3);
  });
});

describe('the method rules', () => {
  const cash: PaymentMethod = { id: 1, name: 'Nakit', is_cash: true };
  const bank: PaymentMethod = { id: 3, name: 'Havale/EFT', is_bank: true };
  const maturity: PaymentMethod = { id: 9, name: 'Çek', is_bank: true };
  const today = '2026-12-21';
  const rule = (method: PaymentMethod | undefined, change: object = {}, stored?: string) =>
    methodAccountErrors(
      { method, bank: null, cash: null, maturity: '', ...change },
      today,
      { method: 'Ödeme yöntemi belirtin.' },
      stored,
    );
  it.each([
    ['no method', rule(undefined), { method: 'Ödeme yöntemi belirtin.' }],
    ['a cash method without a register', rule(cash), { account: 'Lütfen kasa seçin.' }],
    ['a bank method without an account', rule(bank), { account: 'Lütfen banka seçin.' }],
    ['a bank method with its account', rule(bank, { bank: 'B-1' }), {}],
    ['maturity missing', rule(maturity, { bank: 'B-1' }), { maturity: 'Lütfen vade tarihini belirtin.' }],
    [
      'maturity yesterday',
      rule(maturity, { bank: 'B-1', maturity: '2026-12-20' }),
      { maturity: 'Lütfen vade tarihini gelecek tarih olarak belirtin.' },
    ],
    ['maturity today', rule(maturity, { bank: 'B-1', maturity: today }), {}],
    [
      'a past maturity already stored',
      rule(maturity, { bank: 'B-1', maturity: '2026-01-05' }, '2026-01-05'),
      {},
    ],
  ])('%s', (_name, found, expected) => {
    expect(found).toEqual(expected);
  });
});

describe('the transfer out of a payment', () => {
  it('describes the payment with its double and trailing spaces', () => {
    const payment = {
      id: 42,
      price: 1000,
      registration_id: 7,
      registration: {
        unique_id: 'OGR7',
        name_lastname: 'Ayşe Yılmaz',
        created_at: '2026-09-03T10:00:00.000Z',
      },
    } as PaymentRow;
    expect(transferDescription('Bankaya', payment)).toBe(
      "Bankaya  -  42 nolu ödemede OGR7 ID'li Ayşe Yılmaz adlı öğrencinin 03.09.2026 tarihine ait ödemesidir.  ",
    );
  });
});

describe('the overdue list', () => {
  it.each([
    ['"1" and "0": never paid', { firtinstallmentno: '1', paidamount: '0' }, true],
    ['a later instalment', { firtinstallmentno: '2', paidamount: '0' }, false],
    ['something paid', { firtinstallmentno: '1', paidamount: '400' }, false],
  ])('%s', (_name, row, expected) => {
    expect(neverPaid({ registration_id: 1, ...row })).toBe(expected);
  });

  it.each([
    [31, 'solid-red'],
    [30, 'solid-amber'],
    [16, 'solid-amber'],
    [15, 'light-amber'],
    [undefined, 'light-amber'],
  ] as const)('%s days late: %s', (days, tone) => {
    expect(delayTone(days)).toBe(tone);
  });
});

describe('workbooks', () => {
  const read = (definition: Parameters<typeof buildWorkbook>[1]) => {
    const workbook = buildWorkbook(ExcelJS, definition);
    const sheet = workbook.worksheets[0]!;
    const rows: unknown[][] = [];
    sheet.eachRow((row) => rows.push((row.values as unknown[]).slice(1)));
    return { name: sheet.name, rows, widths: sheet.columns.map((c) => c.width) };
  };

  it('writes every overdue row with its notice type, the amount as a plain number', () => {
    const definition = overdueWorkbook(
      [
        {
          registration_id: 1,
          name_lastname: 'Ali Veli',
          parent_phone: '5321112233',
          balance: 1500.5,
          day_difference: 40,
        },
        {
          registration_id: 2,
          name_lastname: 'Ece Su',
          balance: 10,
          day_difference: 3,
          notification_token: 't',
        },
      ],
      new Date(Date.UTC(2026, 11, 21, 9, 5, 7)),
    );
    expect(definition.fileName).toBe('geciken-odemeler-21122026_090507.xlsx');
    const { name, rows, widths } = read(definition);
    expect(name).toBe('Geciken Ödemeler');
    expect(rows).toEqual([
      [
        'Öğrenci Adı Soyadı',
        'Veli Telefon',
        'Son Taksit Tarihi',
        'Geciken Tutar (₺)',
        'Geciken Gün',
        'Bildirim Tipi',
      ],
      ['Ali Veli', '5321112233', undefined, 1500.5, 40, 'SMS'],
      ['Ece Su', undefined, undefined, 10, 3, 'Mobil'],
    ]);
    expect(widths).toEqual([32, 18, 18, 18, 14, 14]);
  });

  it('numbers the completed rows from 1 and writes "-" for a missing period or date', () => {
    const { rows } = read(
      completedWorkbook([
        { id: 5, name_lastname: 'Ali Veli', registration_fee: 3000, total_paid: 3500, payment_count: 2 },
      ]),
    );
    expect(rows[1]).toEqual([1, 'Ali Veli', '-', 3000, 3500, 2, '-']);
  });
});
