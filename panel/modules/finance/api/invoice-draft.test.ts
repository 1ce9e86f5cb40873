import { describe, expect, it } from 'vitest';
import {
  buyerFields,
  candidateLabel,
  draftBody,
  draftTotals,
  matchesBuyer,
  newLine,
  splitGross,
  toKurus,
  type DraftForm,
  type DraftLine,
} from './invoice-draft';

const line = (quantity: number | null, unitPrice: number | null, vatRate: number): DraftLine => ({
  ...newLine(),
  name: 'Kurs',
  unitType: 'C62',
  quantity,
  unitPrice,
  vatRate,
});

describe('draftTotals', () => {
  it.each([
    ['3 × 33,33 at 20 %', [line(3, 33.33, 20)], { net: 9999, tax: 2000, gross: 11999 }],
    [
      '2 × 0,05 at 10 %: each line rounds its tax up',
      [line(1, 0.05, 10), line(1, 0.05, 10)],
      { net: 10, tax: 2, gross: 12 },
    ],
    ['0,49 at 1 % carries no tax', [line(1, 0.49, 1)], { net: 49, tax: 0, gross: 49 }],
    ['an empty quantity counts as one', [line(null, 100, 20)], { net: 10000, tax: 2000, gross: 12000 }],
    ['1,005 rounds half up to 1,01', [line(2, 1.005, 0)], { net: 202, tax: 0, gross: 202 }],
    ['a line without a price adds nothing', [line(3, null, 20)], { net: 0, tax: 0, gross: 0 }],
  ])('%s', (_name, lines, expected) => {
    expect(draftTotals(lines)).toEqual(expected);
  });
});

describe('toKurus', () => {
  it.each([
    [1.005, 101],
    [0.1 + 0.2, 30],
    [33.33, 3333],
    [120, 12000],
    [1e-7, 0],
  ])('%s lira is %s kuruş', (value, kurus) => expect(toKurus(value)).toBe(kurus));
});

describe('splitGross', () => {
  it('120 at 20 % is 100,00 and 20,00', () => expect(splitGross(120, 20)).toEqual({ net: 100, tax: 20 }));
  it('100 at 1 % rounds each result on its own', () =>
    expect(splitGross(100, 1)).toEqual({ net: 99.01, tax: 0.99 }));
});

describe('buyerFields', () => {
  it('a person named with three words keeps the first two as the first name; the parent’s contact wins', () => {
    expect(
      buyerFields({
        id: 1,
        name_lastname: 'Ayşe Nur Yılmaz',
        identity: '10000000146',
        address: 'Kızılay',
        email: 'ogrenci@ornek.com',
        parent_email: 'veli@ornek.com',
        phone: '532 111 22 33',
        parent_phone: '(533) 444-55-66',
      }),
    ).toMatchObject({
      buyerFirstName: 'Ayşe Nur',
      buyerLastName: 'Yılmaz',
      taxOrIdentityNumber: '10000000146',
      email: 'veli@ornek.com',
      phoneNumber: '5334445566',
    });
  });
  it('a company fills the title, the tax office and its tax number', () => {
    expect(
      buyerFields({
        id: 2,
        is_company: true,
        company_name: 'Ada Ltd',
        tax_office: 'Kadıköy',
        tax_number: '0123456789',
      }),
    ).toMatchObject({
      buyerTitle: 'Ada Ltd',
      taxOffice: 'Kadıköy',
      taxOrIdentityNumber: '0123456789',
    });
    expect(candidateLabel({ id: 3, is_current_account: true, name_lastname: 'Ali Veli' })).toBe(
      'Cari Hesap - Ali Veli',
    );
  });
});

describe('matchesBuyer', () => {
  it.each([
    [' ali ', 'Ali Demir', true],
    ['ALİ', 'ali demir', true],
    ['ali', 'Veli Kaya', false],
    ['', 'Herkes', true],
  ])('%j in %j: %s', (search, name, kept) =>
    expect(matchesBuyer({ titleOrFullName: name }, search)).toBe(kept),
  );
});

describe('draftBody', () => {
  const form: DraftForm = {
    ...buyerFields(null),
    isCompany: false,
    buyerFirstName: 'Ayşe',
    buyerLastName: 'Yılmaz',
    taxOrIdentityNumber: '10000000146',
    date: '2026-12-21',
    time: '10:15',
    city: 'Ankara',
    district: '',
    country: 'Türkiye',
    currency: 'TRY',
    invoiceType: 'SATIS',
    note: '',
    phoneNumber: '',
    products: [line(1, 0.05, 10), line(1, 0.05, 10)],
  };
  it('sends the figures it shows, leaves empty buyer fields out and names the payment', () => {
    const body = draftBody(form, { paymentRowId: 7 });
    expect(body).toMatchObject({
      paymentPrice: 0.12,
      calculatedVAT: 0.02,
      productsTotalPrice: 0.1,
      time: '10:15:00',
      phoneNumber: 0,
      payment_row_id: 7,
    });
    expect(body).not.toHaveProperty('email');
    expect(body).not.toHaveProperty('buyerTitle');
    expect(body.products[0]).toMatchObject({
      unitPrice: 0.05,
      totalAmount: 0.05,
      vatAmount: 0.01,
      quantity: 1,
    });
  });
});
