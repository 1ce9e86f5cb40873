import { describe, expect, it } from 'vitest';
import { ApiError } from '@shell/api';
import {
  EMPTY_FORM,
  LISTEN_SECONDS,
  UNKNOWN_DEVICE,
  cardName,
  cardReadingAddress,
  definitionError,
  historyName,
  isUnreachable,
  productIdOf,
  tabPage,
  tick,
  type DefinitionState,
} from './devices';

describe('devices: the device id of the address', () => {
  it.each([
    ['1', 1],
    ['42', 42],
    [' 7 ', 7],
    [3, 3],
    ['0', null],
    ['-2', null],
    ['1.5', null],
    ['abc', null],
    ['', null],
    [undefined, null],
    [0, null],
    ['99999999999999999999', null],
  ])('%j reads %j', (text, id) => {
    expect(productIdOf(text)).toBe(id);
  });

  it.each([
    ['abc', { ...EMPTY_FORM, registrationId: 5 }, UNKNOWN_DEVICE],
    ['0', { ...EMPTY_FORM, registrationId: 5 }, UNKNOWN_DEVICE],
    ['3', EMPTY_FORM, 'Öğrenci seçin.'],
    ['3', { ...EMPTY_FORM, tab: 'employees' as const, registrationId: 5 }, 'Personel seçin.'],
    ['3', { ...EMPTY_FORM, registrationId: 5 }, null],
    ['3', { tab: 'employees' as const, registrationId: '' as const, employeeId: 8 }, null],
  ])('definition on device %j with %j: %j', (id, form, error) => {
    expect(definitionError(id, form)).toBe(error);
  });
});

describe('devices: the listening countdown', () => {
  it('reaches 0 after ten ticks and reopens the form with the chosen person', () => {
    const form = { tab: 'students' as const, registrationId: 12, employeeId: '' as const };
    let state: DefinitionState = { phase: 'listening', form, seconds: LISTEN_SECONDS };
    const seen: number[] = [];
    for (let i = 0; i < LISTEN_SECONDS - 1; i++) {
      state = tick(state);
      if (state.phase === 'listening') seen.push(state.seconds);
    }
    expect(seen).toEqual([9, 8, 7, 6, 5, 4, 3, 2, 1]);
    state = tick(state);
    expect(state).toEqual({ phase: 'form', form });
    expect(tick(state)).toBe(state);
    expect(tick({ phase: 'closed' })).toEqual({ phase: 'closed' });
  });
});

describe('devices: grouped answers', () => {
  const body = {
    results: {
      students: { records: [{ id: 1 }], count: '25', totalPages: 3 },
      employees: { records: [], count: 0 },
    },
  };

  it.each([
    ['students', body, { results: [{ id: 1 }], page: 2, limit: 10, totalResults: 25, totalPages: 3 }],
    ['employees', body, { results: [], page: 2, limit: 10, totalResults: 0, totalPages: 0 }],
    [
      'employees',
      { results: { students: body.results.students } },
      { results: [], page: 2, limit: 10, totalResults: 0, totalPages: 0 },
    ],
    ['students', null, { results: [], page: 2, limit: 10, totalResults: 0, totalPages: 0 }],
    ['students', [], { results: [], page: 2, limit: 10, totalResults: 0, totalPages: 0 }],
  ] as const)('the %s tab of %j', (tab, answer, page) => {
    expect(tabPage(answer, tab, 'records', 'count', 2, 10)).toEqual(page);
  });

  it('names the person by the record type', () => {
    expect(historyName({ record_type: 'employee', employee: { name: 'Ayşe', surname: 'Demir' } })).toBe(
      'Ayşe Demir',
    );
    expect(historyName({ record_type: 'registration', registration: { name_lastname: 'Can Öz' } })).toBe(
      'Can Öz',
    );
    expect(historyName({ record_type: 'employee', employee: null })).toBe('');
    expect(cardName({ id: 1, user_type: 'employee', employee: { name_lastname: 'Ayşe Demir' } })).toBe(
      'Ayşe Demir',
    );
    expect(cardName({ id: 2, user_type: 'registration', registration: { name_lastname: 'Can Öz' } })).toBe(
      'Can Öz',
    );
  });
});

describe('devices: the card-reading page address', () => {
  it.each([
    [
      { id: 5, name_lastname: 'Elif Kaya' },
      'http://kapi.local?id=5&employee_id=undefined&name_lastname=Elif%20Kaya',
    ],
    [
      { employee_id: 9, name_lastname: 'Ayşe & Can #2' },
      'http://kapi.local?id=undefined&employee_id=9&name_lastname=Ay%C5%9Fe%20%26%20Can%20%232',
    ],
    [{}, 'http://kapi.local?id=undefined&employee_id=undefined&name_lastname=undefined'],
  ] as [{ id?: number; employee_id?: number; name_lastname?: string }, string][])('%j', (person, address) => {
    expect(cardReadingAddress('kapi.local', person)).toBe(address);
    const query = new URL(address).searchParams;
    expect(query.get('name_lastname')).toBe(person.name_lastname ?? 'undefined');
  });
});

describe('devices: an unreachable device', () => {
  it.each([
    [new ApiError({ message: 'x', kind: 'network' }), true],
    [new ApiError({ message: 'x', kind: 'canceled' }), false],
    [new ApiError({ message: 'x', status: 400, kind: 'invalid' }), false],
    [new Error('x'), false],
  ])('%#', (error, unreachable) => {
    expect(isUnreachable(error)).toBe(unreachable);
  });
});
