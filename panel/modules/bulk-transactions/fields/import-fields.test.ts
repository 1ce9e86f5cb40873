import { describe, expect, it } from 'vitest';
import {
  autoMatchColumns,
  convertRows,
  importResult,
  revalidateAfterEdit,
  validateRows,
  type ColumnState,
} from '@shell/spreadsheet-import';
import type { Lookups } from '../api/lookups-query';
import { registrationFields } from './import-fields';

const lookups: Lookups = {
  classes: [{ id: 8, name: '8. Sınıf' }],
  branches: [{ id: 3, name: 'A' }],
  periods: [{ id: 1, name: '2024-2025 Dönemi' }],
  paymentMethods: [{ id: 2, name: 'Havale' }],
  installments: [{ id: 5, number_of_installments: 3 }],
  banks: [],
  cashes: [],
  students: [],
};
const fields = registrationFields(lookups);
const match = (headers: string[], data: string[][] = []) =>
  autoMatchColumns(headers, fields, data, { maxDistance: 2, autoMapSelectValues: true });
const keyOf = (column: ColumnState) => ('value' in column ? column.value : undefined);

describe('automatic column matching', () => {
  it.each([
    ['"Ad Soyad" finds Adı Soyadı at distance 2', ['Ad Soyad'], ['name_lastname']],
    ['"Öğrenci Adı" finds nothing', ['Öğrenci Adı'], [undefined]],
    ['"email" stays unmatched: the label decides before the key is looked at', ['email'], [undefined]],
    [
      'two phone headers tie on the key distance and the later one keeps the field',
      ['Telefon Numarası', 'Telefon Numarasi'],
      [undefined, 'phone'],
    ],
  ])('%s', (_name, headers, keys) => {
    expect(match(headers).map(keyOf)).toEqual(keys);
  });

  it('matches select values by option value or label, and marks the column complete only when all match', () => {
    const data = [['8'], ['8. Sınıf'], ['9']];
    const [column] = match(['Sınıfı'], data);
    expect(column).toMatchObject({
      type: 'matchedSelect',
      matchedOptions: [{ entry: '8', value: '8' }, { entry: '8. Sınıf', value: '8' }, { entry: '9' }],
    });
    expect(match(['Sınıfı'], [['8']])[0]!.type).toBe('matchedSelectOptions');
  });
});

describe('conversion and validation', () => {
  const headers = ['TC Kimlik No', 'Adı Soyadı', 'Sınıfı', 'Bildirim İzinleri'];
  const data = [
    ['10000000146', 'Ayşe Işık', '7', 'Evet'],
    ['10000000146', 'Ömer Güneş', '8', 'TRUE'],
    ['10000000214', '', '8', 'no'],
  ];
  let n = 0;
  const rows = () =>
    validateRows(
      convertRows(data, match(headers, data), fields, () => `row-${++n}`),
      fields,
    );

  it('converts cells: unknown select values stay out, only yes/true/no/false are booleans', () => {
    const [first, second, third] = rows();
    expect(first).not.toHaveProperty('class');
    expect(first!.notification_permission).toBe(false);
    expect(second).toMatchObject({ class: '8', notification_permission: true });
    expect(third).not.toHaveProperty('name_lastname');
  });

  it('reports required and unique findings, and an edit clears a duplicate on both rows', () => {
    const checked = rows();
    expect(checked[0]!.__errors!.identity!.message).toBe('T.C kimlik numaraları benzersiz olmalı');
    expect(checked[1]!.__errors!.identity!.message).toBe('T.C kimlik numaraları benzersiz olmalı');
    expect(checked[0]!.__errors!.class!.message).toBe('Sınıfı zorunlu');
    expect(checked[2]!.__errors!.name_lastname!.message).toBe('Adı soyadı bilgisi zorunlu');

    const edited = [...checked];
    edited[1] = { ...edited[1]!, identity: '10000000078' };
    const after = revalidateAfterEdit(edited, 1, fields);
    expect(after[0]!.__errors!.identity).toBeUndefined();
    expect(after[1]!.__errors!.identity).toBeUndefined();
    // Other rows keep their own row findings without being checked again.
    expect(after[2]!.__errors!.name_lastname!.message).toBe('Adı soyadı bilgisi zorunlu');
    expect(after[2]).toBe(checked[2]);
  });

  it('splits the result into valid and invalid rows without their bookkeeping', () => {
    const result = importResult(rows());
    expect(result.all).toHaveLength(3);
    expect(result.validData).toHaveLength(0);
    expect(result.invalidData[0]).not.toHaveProperty('__errors');
    expect(result.invalidData[0]).not.toHaveProperty('__index');
  });

  it('checks regex rules and leaves warnings out of the error split', () => {
    const phoneFields = [
      {
        label: 'Telefon',
        key: 'phone',
        fieldType: { type: 'input' as const },
        validations: [{ rule: 'regex' as const, value: '^\\d{10}$', level: 'warning' as const }],
      },
    ];
    const checked = validateRows([{ __index: 'a', phone: '54655' }], phoneFields);
    expect(checked[0]!.__errors!.phone).toEqual({
      level: 'warning',
      message: 'Field did not match the regex /^\\d{10}$/ ',
      source: 'row',
    });
    expect(importResult(checked).validData).toHaveLength(1);
  });
});
