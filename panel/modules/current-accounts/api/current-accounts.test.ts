import { describe, expect, it } from 'vitest';
import {
  accountCreateBody,
  accountSummary,
  accountUpdateBody,
  emptyAccount,
  kbLabel,
  linkBadge,
  movementUpdateBody,
  splitFullName,
  type CurrentAccount,
  type Movement,
} from './current-accounts';

describe('current account summary', () => {
  it.each([
    [
      'both totals, above zero',
      1500,
      400,
      { alacak: 1500, borc: 400, bakiye: 1100, arrow: 'up', tone: 'success' },
    ],
    ['gider absent', 1500, undefined, { alacak: 1500, borc: 0, bakiye: 1500, arrow: null, tone: 'primary' }],
    [
      'equal totals',
      250.5,
      '250.50',
      { alacak: 250.5, borc: 250.5, bakiye: 0, arrow: 'down', tone: 'danger' },
    ],
    ['below zero', 100, 300, { alacak: 100, borc: 300, bakiye: -200, arrow: 'down', tone: 'danger' }],
    ['kuruş stay exact', 0.1, 0.3, { alacak: 0.1, borc: 0.3, bakiye: -0.2, arrow: 'down', tone: 'danger' }],
    ['nothing', undefined, undefined, { alacak: 0, borc: 0, bakiye: 0, arrow: null, tone: 'primary' }],
  ])('%s', (_name, gelir, gider, expected) => {
    expect(accountSummary(gelir, gider)).toEqual(expected);
  });
});

describe('codes, names and the K/B column', () => {
  it.each([
    ['S-OGR100001', 'Öğrenci'],
    ['  PRS12', 'Personel'],
    ['C-4', null],
    ['', null],
    [null, null],
  ])('%s → %s', (code, badge) => {
    expect(linkBadge(code)).toBe(badge);
  });

  it.each([
    ['Ayşe Nur Yılmaz', { name: 'Ayşe Nur', surname: 'Yılmaz' }],
    ['  Ali   Veli ', { name: 'Ali', surname: 'Veli' }],
    ['Cem', { name: 'Cem', surname: '' }],
  ])('%s splits with the last word as surname', (full, expected) => {
    expect(splitFullName(full)).toEqual(expected);
  });

  it.each([
    [{ bank_id: 'B-1', cash_id: '' }, 'Banka'],
    [{ bank_id: null, cash_id: 'K-1' }, 'Kasa'],
    [{ bank_id: 'B-1', cash_id: 'K-1' }, 'BankaKasa'],
  ])('%o → %s', (row, label) => {
    expect(kbLabel(row)).toBe(label);
  });
});

describe('account bodies', () => {
  it('keeps a leading zero of the tax number and sends digit strings', () => {
    const body = accountCreateBody({
      ...emptyAccount('Corporate'),
      company_name: ' Deniz Gıda ',
      tax_office: 'Çankaya',
      tax_number: '0123456789',
      phone: '(312) 444 55 66',
      email: 'a@b.com.tr',
      address: 'Ostim',
      name: 'left over',
    });
    expect(body).toMatchObject({
      isCompany: 'Corporate',
      is_company: true,
      unique_id: '',
      company_name: 'Deniz Gıda',
      tax_number: '0123456789',
      phone: '3124445566',
      name: '',
    });
  });

  it('an update sends edited fields from the form and the rest as stored', () => {
    const row: CurrentAccount = {
      id: 7,
      is_company: false,
      name: 'Kemal',
      surname: 'Tedarikçi',
      identity: '10000000146',
      phone: '5321112233',
      email: 'k@ornek.com.tr',
      address: 'Kızılay',
    };
    const values = { ...emptyAccount(), name: 'Kamil', phone: '0312 000 00 00', surname: 'ignored' };
    expect(accountUpdateBody(values, row, new Set(['name', 'phone']))).toMatchObject({
      isCompany: 'Personal',
      id: 7,
      name: 'Kamil',
      surname: 'Tedarikçi',
      phone: '03120000000',
      identity: '10000000146',
      email: 'k@ornek.com.tr',
    });
  });
});

describe('movement update body', () => {
  const row: Movement = {
    id: 3,
    account_id: 'C-1',
    type: 'Gelir',
    method_id: 1,
    bank_id: '',
    cash_id: 'K-1',
    price: 500,
    transaction_date: '2026-12-01',
    expiration_date: '',
    description: 'Kırtasiye',
  };
  const values = {
    price: 650,
    transaction_date: '2026-12-02',
    method_id: '4',
    bank_id: 'B-1',
    cash_id: '',
    expiration_date: '',
    description: 'Yeni',
  };

  it.each([
    ['nothing changed: no call', [], null],
    [
      'the amount only: the accounts stay as stored',
      ['price'],
      { price: 650, method_id: 1, cash_id: 'K-1', bank_id: '', description: 'Kırtasiye', type: 'Gelir' },
    ],
    [
      'the method: the accounts come from the form',
      ['method_id', 'bank_id'],
      { price: 500, method_id: 4, cash_id: '', bank_id: 'B-1', transaction_date: '2026-12-01' },
    ],
  ])('%s', (_name, changed, expected) => {
    const body = movementUpdateBody(values, row, new Set(changed));
    if (expected === null) expect(body).toBeNull();
    else expect(body).toMatchObject({ id: 3, account_id: 'C-1', ...expected });
  });
});
