import { describe, expect, it } from 'vitest';
import { readMirrored, writeMirrored } from './url-sync';

const defaults = { page: 1, limit: 10, search: '', active: false, classes: [0], from: null as Date | null };
const keys = Object.keys(defaults);

describe('readMirrored', () => {
  it.each([
    ['numbers need finite text', 'page=2&limit=abc&limit=', { page: 2 }],
    ['the last occurrence wins', 'page=2&page=3', { page: 3 }],
    ['booleans accept true/1/false/0', 'active=1', { active: true }],
    ['an unknown boolean is ignored', 'active=yes', {}],
    [
      'lists take every occurrence converted like their first element',
      'classes=3&classes=x&classes=5',
      { classes: [3, 5] },
    ],
    ['text stays text', 'search=%C3%B6%C4%9Fr', { search: 'öğr' }],
    ['keys that are not mirrored are not read', 'other=1', {}],
  ])('%s', (_name, query, expected) => {
    expect(readMirrored(new URLSearchParams(query), defaults, keys)).toEqual(expected);
  });
});

describe('writeMirrored', () => {
  it('leaves defaults out, writes lists once per element and keeps foreign keys', () => {
    const applied = {
      ...defaults,
      page: 1,
      classes: [3, 4],
      search: 'a b',
      from: new Date('2024-05-01T10:00:00Z'),
    };
    const query = writeMirrored(new URLSearchParams('tab=2&page=2'), applied, defaults, keys);
    expect(query.toString()).toBe('tab=2&search=a+b&classes=3&classes=4&from=2024-05-01T10%3A00%3A00.000Z');
  });

  it('round-trips what it writes', () => {
    const applied = { ...defaults, page: 4, active: true, classes: [2] };
    const query = writeMirrored(new URLSearchParams(), applied, defaults, keys);
    expect({ ...defaults, ...readMirrored(query, defaults, keys) }).toEqual(applied);
  });
});
