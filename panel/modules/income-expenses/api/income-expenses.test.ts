import { describe, expect, it } from 'vitest';
import { entryUpdateBody, type EntryValues, type IncomeExpenseEntry } from './income-expenses';
import { formValueOf, turkishDateTime, turkishToday, unchangedValueOf } from './turkish-time';

describe('Turkish time of entries', () => {
  it('opens 21:30 UTC on 31 December as 00:30 on 1 January', () => {
    expect(formValueOf('2025-12-31T21:30:00.000Z')).toBe('2026-01-01T00:30');
    expect(turkishDateTime('2025-12-31T21:30:00.000Z')).toBe('01.01.2026 00:30');
    expect(unchangedValueOf('2025-12-31T21:30:00.000Z')).toBe('2026-01-01T00:30:00.000');
  });

  it('takes today from the Turkish day, not the UTC one', () => {
    expect(turkishToday(Date.parse('2026-03-01T22:15:00Z'))).toBe('2026-03-02');
    expect(turkishToday(Date.parse('2026-03-01T20:59:00Z'))).toBe('2026-03-01');
  });
});

describe('entry update body', () => {
  const row: IncomeExpenseEntry = {
    id: 7,
    type_id: 2,
    description: 'Kantin',
    price: 75,
    transaction_date: '2025-12-31T21:30:00.000Z',
    cash_id: 'K-1',
    bank_id: null,
  };
  const values: EntryValues = {
    type_id: '2',
    cash_bank: 'cash',
    cash_id: 'K-1',
    bank_id: '',
    transaction_date: '2026-01-01T00:30',
    price: 75,
    description: 'Kantin',
  };

  it('sends the stored instant plus three hours when the time was not edited', () => {
    const body = entryUpdateBody(values, row, new Set());
    expect(body.transaction_date).toBe('2026-01-01T00:30:00.000');
    expect(body).toMatchObject({ cash_id: 'K-1', bank_id: '', price: 75, type_id: 2 });
  });

  it('switching cash to bank sends only the bank', () => {
    const body = entryUpdateBody(
      { ...values, cash_bank: 'bank', cash_id: '', bank_id: 'B-2' },
      row,
      new Set(['cash_bank', 'cash_id', 'bank_id']),
    );
    expect(body).toMatchObject({ cash_bank: 'bank', cash_id: '', bank_id: 'B-2' });
  });
});
