import { describe, expect, it } from 'vitest';
import {
  definiteBody,
  definiteSchema,
  formValues,
  seedFor,
  type DefiniteMode,
  type DefiniteValues,
} from './definite-registration';
import type { Registration } from './registration-types';

const stored: Registration = {
  id: 41,
  identity: '12345678901',
  name_lastname: 'Deniz Arslan',
  date_of_birth: '2012-04-05T00:00:00.000Z',
  email: 'deniz@ornek.com.tr',
  phone: '5321234567',
  parent_phone: null,
  class: 5,
  classes: { id: 5, name: '5. Sınıf' },
  class_branch: 51,
  active_period: 2,
  period: { id: 2, name: '2025-2026', is_active: false },
  registration_fee: '4500.50',
  payment_method: { id: 3, name: 'Nakit' },
  payment_installment: 7,
  monthly_date: 15,
  installment_maturity_range: 1,
  first_installment_date: '2026-10-15',
  created_at: '2026-09-01T08:30:00.000Z',
  address: 'Atatürk Cad. 5',
  notes: 'Eski not',
};

describe('definite-registration: seedFor', () => {
  it('clears the period, class and payment terms for a renewal and keeps identity, contact and dates', () => {
    const seed = seedFor('renew', stored);
    for (const key of [
      'active_period',
      'class',
      'class_branch',
      'classes',
      'classes_branch',
      'payment_installment',
      'period',
      'registration_installment',
    ]) {
      expect(seed[key], key).toBeNull();
    }
    expect(seed).toMatchObject({
      is_renew: true,
      notes: '',
      registration_fee: 0,
      monthly_date: '',
      payment_method: 0,
      id: 41,
      identity: '12345678901',
      created_at: '2026-09-01',
      first_installment_date: '2026-10-15',
      date_of_birth: '2012-04-05',
    });
  });

  it('normalises dates and references for the other modes and starts empty for a new one', () => {
    expect(seedFor('update', stored)).toMatchObject({
      payment_method: 3,
      parent_phone: '',
      date_of_birth: '2012-04-05',
    });
    expect(seedFor('convert', { ...stored, created_at: null, monthly_date: 0 })).toMatchObject({
      created_at: null,
      monthly_date: '',
    });
    expect(seedFor('new', stored)).toMatchObject({ id: '', class: 0, registration_fee: 0, identity: '' });
  });
});

describe('definite-registration: formValues', () => {
  it.each<[DefiniteMode, boolean, number | '']>([
    ['new', false, ''],
    ['new', true, 0],
    ['update', false, 4500.5],
  ])('mode %s, academy %s: fee %j', (mode, academy, fee) => {
    expect(formValues(seedFor(mode, stored), mode, academy).registration_fee).toBe(fee);
  });

  it('turns ids into numbers and the payment day into text', () => {
    expect(formValues(seedFor('update', stored), 'update', false)).toMatchObject({
      class: 5,
      class_branch: 51,
      payment_method: 3,
      monthly_date: '15',
      active_period: 2,
    });
  });
});

describe('definite-registration: definiteBody', () => {
  const edit = (mode: DefiniteMode, changes: Partial<DefiniteValues>, record: Registration = stored) => {
    const seed = seedFor(mode, record);
    const values = { ...formValues(seed, mode, false), ...changes };
    return definiteBody(seed, values, new Set(Object.keys(changes)), mode, 9);
  };

  it.each<[DefiniteMode, boolean, string]>([
    ['new', false, 'new'],
    ['convert', false, 'convert'],
    ['update', true, 'update'],
    ['renew', true, 'renew'],
  ])('%s sends isUpdate %s and the institution', (mode, isUpdate) => {
    expect(edit(mode, {})).toMatchObject({ isUpdate, registration_application_id: 9 });
  });

  it('sends untouched values exactly as stored, even a fee kept as text', () => {
    const body = edit('update', { address: 'Yeni Adres 1' });
    expect(body.registration_fee).toBe('4500.50');
    expect(body.identity).toBe('12345678901');
    expect(body.address).toBe('Yeni Adres 1');
    expect(body.classes).toEqual({ id: 5, name: '5. Sınıf' });
  });

  it('converts edited fields for sending', () => {
    expect(
      edit('convert', {
        identity: '10987654321',
        class: 6,
        class_branch: '',
        phone: '0 532 111 22 334',
        registration_fee: 1200,
        monthly_date: '29',
      }),
    ).toMatchObject({
      identity: 10987654321,
      class: '6',
      class_branch: '',
      phone: '0532111223',
      registration_fee: 1200,
      monthly_date: '29',
    });
    expect(edit('update', { registration_fee: '' })).not.toHaveProperty('registration_fee');
  });

  it('sends a renewal with the old id and empty terms unless new ones were chosen', () => {
    expect(edit('renew', {})).toMatchObject({
      is_renew: true,
      isUpdate: true,
      id: 41,
      active_period: null,
      class: null,
      payment_installment: null,
    });
    expect(edit('renew', { active_period: 3 }).active_period).toBe('3');
  });
});

describe('definite-registration: definiteSchema', () => {
  const valid: DefiniteValues = {
    ...formValues(seedFor('update', stored), 'update', false),
    registration_fee: 4500,
    address: 'Atatürk Cad. 5',
    installment_maturity_range: 1,
  };
  const messageFor = (changes: Partial<DefiniteValues>, lists = {}) => {
    const result = definiteSchema(lists).safeParse({ ...valid, ...changes });
    return result.success ? undefined : result.error.issues[0]?.message;
  };

  it.each<[Partial<DefiniteValues>, string | undefined]>([
    [{}, undefined],
    [{ monthly_date: '29' }, undefined],
    [{ monthly_date: '1' }, undefined],
    [{ monthly_date: '30' }, 'Geçersiz gün'],
    [{ monthly_date: '0' }, 'Geçersiz gün'],
    [{ monthly_date: '' }, 'Geçersiz gün'],
    [{ active_period: '' }, 'Lütfen dönem seçin'],
    [{ scholl: 'ab' }, 'Minimum 3 karakter girin'],
    [{ parent_identity: '123' }, 'Minimum 11 karakter girin'],
    [{ parent_email: 'veli@' }, 'Geçersiz veli email adresi girdiniz'],
    [{ registration_fee: '' }, 'Lütfen kayıt ücretini belirtin.'],
    [{ address: 'ab' }, 'Minimum 3 karakter girin'],
    [{ payment_installment: '' }, 'Lütfen taksit seçin'],
    [{ installment_maturity_range: '' }, 'Lütfen taksit vade aralığı seçin'],
  ])('%j: %s', (changes, message) => {
    expect(messageFor(changes)).toBe(message);
  });

  it('refuses a class or branch that is no longer in the loaded lists', () => {
    expect(messageFor({}, { classIds: new Set([6]), branchIds: new Set([51]) })).toBe(
      'Lütfen sınıfını seçin',
    );
    expect(messageFor({}, { classIds: new Set([5]), branchIds: new Set([61]) })).toBe('Lütfen şube seçin');
  });
});
