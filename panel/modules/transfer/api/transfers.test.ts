import { describe, expect, it } from 'vitest';
import { createBody, sideLabel, updateBody, type TransferRow } from './transfers';

const row: TransferRow = {
  id: 9,
  source: 'K-1',
  target: 'B-1',
  price: 250.5,
  description: 'Banka yatırma',
  source_cash_infos: { name: 'Merkez Kasa' },
  target_bank_infos: { account_name: 'Maaş Hesabı' },
};

describe('transfer bodies', () => {
  it('sends the amount as plain text on create', () => {
    expect(
      createBody({
        source: 'kasa',
        source_id: 'K-1',
        target: 'banka',
        target_id: 'B-1',
        price: 250.5,
        description: '',
      }),
    ).toMatchObject({ price: '250.50', source: 'kasa', target_id: 'B-1' });
  });

  it('keeps the stored price as a number and the stored description unless edited', () => {
    const values = {
      source: 'kasa',
      source_id: 'K-1',
      target: 'kasa',
      target_id: 'K-2',
      price: 1,
      description: 'x',
    } as const;
    expect(updateBody(values, row, new Set(['target_id']))).toMatchObject({
      price: 250.5,
      description: 'Banka yatırma',
      target_id: 'K-2',
      id: 9,
    });
    expect(updateBody(values, row, new Set(['price', 'description']))).toMatchObject({
      price: '1',
      description: 'x',
    });
  });

  it('labels sides by key and name', () => {
    expect(sideLabel(row, 'source')).toBe('K-1 - Merkez Kasa');
    expect(sideLabel(row, 'target', '-')).toBe('B-1-Maaş Hesabı');
  });
});
