import { describe, expect, it } from 'vitest';
import { isAllowed, permissionSetKey, type PermissionRequirement } from './permission';

describe('isAllowed', () => {
  const held = new Set(['ROLE_FINANCE', 'ROLE_FINANCE_BANK']);
  it.each<[string, PermissionRequirement, boolean]>([
    ['absent requirement', undefined, true],
    ['null requirement', null, true],
    ['held id', 'ROLE_FINANCE_BANK', true],
    ['missing id', 'ROLE_FINANCE_CASH', false],
    ['id differing only by suffix', 'ROLE_FINANCE_BANK_CREATE', false],
    ['anyOf with one held', { anyOf: ['ROLE_USERS', 'ROLE_FINANCE'] }, true],
    ['anyOf with none held', { anyOf: ['ROLE_USERS', 'ROLE_STOCK'] }, false],
    ['empty anyOf', { anyOf: [] }, false],
    ['allOf with all held', { allOf: ['ROLE_FINANCE', 'ROLE_FINANCE_BANK'] }, true],
    ['allOf with one missing', { allOf: ['ROLE_FINANCE', 'ROLE_FINANCE_CASH'] }, false],
  ])('%s', (_name, requirement, expected) => {
    expect(isAllowed(held, requirement)).toBe(expected);
  });

  it('an empty permission set passes only open requirements', () => {
    expect(isAllowed(new Set(), undefined)).toBe(true);
    expect(isAllowed(new Set(), 'ROLE_DASHBOARD')).toBe(false);
  });
});

describe('permissionSetKey', () => {
  it('does not depend on insertion order', () => {
    expect(permissionSetKey(new Set(['B', 'A']))).toBe(permissionSetKey(new Set(['A', 'B'])));
    expect(permissionSetKey(new Set(['A']))).not.toBe(permissionSetKey(new Set(['A', 'B'])));
  });
});
