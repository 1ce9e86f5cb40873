import { describe, expect, it } from 'vitest';
import { absenceFilterSchema } from './absence-filter';

const valid = { classes_branch: '' as const, start: '2026-12-01', end: '2026-12-31', min: '1' };

describe('absence-filter: absenceFilterSchema', () => {
  it.each([
    [{}, null],
    [{ end: '2026-12-01' }, null],
    [{ end: '2026-11-30' }, 'Bitiş tarihi başlangıç tarihinden önce olamaz'],
    [{ start: '' }, 'Lütfen tarih belirtin.'],
    [{ min: '' }, 'Lütfen kayıt sayısı belirtin.'],
    [{ min: '0' }, 'Lütfen geçerli bir kayıt sayısı belirtin'],
    [{ min: '1.5' }, 'Lütfen geçerli bir kayıt sayısı belirtin'],
    [{ min: '3' }, null],
  ])('%j', (change, expected) => {
    const result = absenceFilterSchema.safeParse({ ...valid, ...change });
    expect(result.success ? null : result.error.issues[0]!.message).toBe(expected);
  });
});
