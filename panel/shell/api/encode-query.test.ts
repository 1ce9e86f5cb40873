import { describe, expect, it } from 'vitest';
import { encodeQuery } from './encode-query';

describe('encodeQuery', () => {
  it('writes arrays as key[], dates as ISO, objects as JSON and leaves null out', () => {
    const date = new Date(Date.UTC(2024, 4, 1, 9, 30, 0, 5));
    expect(encodeQuery({ a: null, b: [1, 2], c: date, d: { x: 1 }, e: 'x y,z' })).toBe(
      'b[]=1&b[]=2&c=2024-05-01T09:30:00.005Z&d=%7B%22x%22:1%7D&e=x+y,z',
    );
  });

  it.each([
    [{ list: [] }, ''],
    [{ absent: undefined, zero: 0, no: false }, 'zero=0&no=false'],
    [{ 'a b': 'ç&=' }, 'a+b=%C3%A7%26%3D'],
    [{ price: '$5' }, 'price=$5'],
  ])('%j → %s', (params, expected) => {
    expect(encodeQuery(params)).toBe(expected);
  });

  it('uses a built parameter list as it is', () => {
    expect(encodeQuery(new URLSearchParams([['q', 'a b']]))).toBe('q=a+b');
  });

  it('skips inherited keys', () => {
    const params = Object.create({ inherited: 1 }) as Record<string, unknown>;
    params.own = 2;
    expect(encodeQuery(params)).toBe('own=2');
  });
});
