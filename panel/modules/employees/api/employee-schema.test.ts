import { describe, expect, it } from 'vitest';
import { employeeSchema } from './employee-schema';

const valid = {
  name: 'Ayşe',
  surname: 'Yılmaz',
  identity: '10000000146',
  phone: '5321234567',
  email: '',
  job_id: 1,
  major_id: '' as const,
  is_active: true,
};

describe('employee-schema: employeeSchema', () => {
  it.each([
    [{}, null],
    [{ identity: '10000000147' }, 'Geçerli bir T.C. kimlik numarası girin.'],
    [{ identity: '' }, 'T.C Kimlik numarası zorunludur.'],
    [{ phone: '532123' }, 'Lütfen geçerli bir telefon numarası girin.'],
    [{ email: 'ayse@' }, 'Geçersiz email adresi girdiniz'],
    [{ job_id: '' }, 'Lütfen görev seçin.'],
    [{ name: 'A' }, 'Minimum 2 karakter girin'],
  ])('%j', (change, expected) => {
    const result = employeeSchema.safeParse({ ...valid, ...change });
    expect(result.success ? null : result.error.issues[0]!.message).toBe(expected);
  });
});
