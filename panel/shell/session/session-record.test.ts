import { describe, expect, it } from 'vitest';
import { permissionsOf, readLegacyRecord, readRecord, type SessionUser } from './session-record';

const tokens = { access: { token: 'a', expires: 'x' }, refresh: { token: 'r', expires: 'y' } };
const user = { id: 1, company_id: '7', company: { id: '7' } };

describe('readRecord', () => {
  it.each([
    ['a valid record', { v: 1, tokens, user }, true],
    ['version 2', { v: 2, tokens, user }, false],
    [
      'an empty access token',
      { v: 1, tokens: { ...tokens, access: { token: '', expires: '' } }, user },
      false,
    ],
    ['a user without company id', { v: 1, tokens, user: { ...user, company: {} } }, false],
    ['a blank user id', { v: 1, tokens, user: { ...user, id: '  ' } }, false],
    ['an infinite company_id', { v: 1, tokens, user: { ...user, company_id: Infinity } }, false],
    ['a list', [{ v: 1, tokens, user }], false],
    ['text', 'kelvora', false],
  ])('%s', (_name, stored, valid) => {
    expect(readRecord(stored) !== null).toBe(valid);
  });
});

describe('readLegacyRecord', () => {
  const auth = { isAuthorized: true, tokens, user };
  it.each([
    ['auth as an object', JSON.stringify({ auth }), true],
    ['auth as JSON text', JSON.stringify({ auth: JSON.stringify(auth) }), true],
    ['not signed in', JSON.stringify({ auth: { ...auth, isAuthorized: 'true' } }), false],
    ['a broken user', JSON.stringify({ auth: { ...auth, user: { id: 1 } } }), false],
    ['text that is not JSON', '{auth:', false],
    ['auth text that is not JSON', JSON.stringify({ auth: '{' }), false],
    ['nothing stored', null, false],
  ])('%s', (_name, text, imported) => {
    expect(readLegacyRecord(text) !== null).toBe(imported);
  });
});

describe('permissionsOf', () => {
  it('keeps only non-empty texts', () => {
    const keys = ['ROLE_FINANCE', '', 3, null, 'ROLE_FINANCE_EDIT'] as unknown as string[];
    expect([...permissionsOf({ ...user, authorization_keys: keys } as SessionUser)]).toEqual([
      'ROLE_FINANCE',
      'ROLE_FINANCE_EDIT',
    ]);
    expect(permissionsOf(null).size).toBe(0);
  });
});
