import type { ResolverOptions } from 'react-hook-form';
import { describe, expect, it } from 'vitest';
import { rulesResolver } from './rules-resolver';
import { filled, loginEmailRules } from './validation-rules';

interface Values {
  email: string;
  code: string;
}

const resolve = rulesResolver<Values>({
  email: loginEmailRules,
  code: [
    [filled, 'Kod zorunludur'],
    [(v) => /^\d{6}$/.test(v), '6 haneli kod girin'],
  ],
});
const options = {} as ResolverOptions<Values>;

describe('rulesResolver', () => {
  it.each([
    [
      { email: '', code: '' },
      { email: 'Email adresi zorunludur', code: 'Kod zorunludur' },
    ],
    [
      { email: 'ab', code: '12a' },
      { email: 'Geçersiz email adresi girdiniz', code: '6 haneli kod girin' },
    ],
    [{ email: 'yonetici@demo.kelvora.test', code: '12345' }, { code: '6 haneli kod girin' }],
  ])('reports each field’s first broken rule: %o', async (values, expected) => {
    const result = await resolve(values, undefined, options);
    const messages = Object.fromEntries(
      Object.entries(result.errors).map(([name, error]) => [name, (error as { message: string }).message]),
    );
    expect(messages).toEqual(expected);
    expect(result.values).toEqual({});
  });

  it('passes the values through when every rule holds', async () => {
    const values = { email: 'yonetici@demo.kelvora.test', code: '123456' };
    expect(await resolve(values, undefined, options)).toEqual({ values, errors: {} });
  });
});
