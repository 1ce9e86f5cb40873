import { describe, expect, it } from 'vitest';
import {
  oneMonthLater,
  packageBody,
  packageDeleteLines,
  packageFormValues,
  packageSchema,
  perLessonHint,
  type PackageValues,
} from './lesson-packages';

const valid: PackageValues = {
  name: 'Yaz Paketi',
  description: '',
  lesson_count: 8,
  price: 1000,
  is_active: true,
  start_date: '2025-06-01',
  end_date: '2025-07-01',
};

const firstError = (values: Partial<PackageValues>) => {
  const result = packageSchema.safeParse({ ...valid, ...values });
  return result.success
    ? null
    : { path: result.error.issues[0]?.path.join('.'), message: result.error.issues[0]?.message };
};

describe('lesson package form', () => {
  it.each([
    ['2025-01-31', '2025-02-28'],
    ['2024-01-31', '2024-02-29'],
    ['2025-03-31', '2025-04-30'],
    ['2025-12-15', '2026-01-15'],
  ])('one month after %s is %s', (day, expected) => {
    expect(oneMonthLater(day)).toBe(expected);
  });

  it.each<[Partial<PackageValues>, string, string]>([
    [{ name: ' ' }, 'name', 'Paket adı gereklidir.'],
    [{ name: 'A' }, 'name', 'Paket adı en az 2 karakter olmalıdır.'],
    [{ lesson_count: Number.NaN }, 'lesson_count', 'Ders hakkı gereklidir.'],
    [{ lesson_count: 0 }, 'lesson_count', 'Ders hakkı en az 1 olmalıdır.'],
    [{ price: Number.NaN }, 'price', 'Paket ücreti gereklidir.'],
    [{ price: -1 }, 'price', 'Paket ücreti negatif olamaz.'],
    [{ start_date: '' }, 'start_date', 'Başlangıç tarihi gereklidir.'],
    [{ end_date: '' }, 'end_date', 'Bitiş tarihi gereklidir.'],
    [{ end_date: '2025-05-31' }, 'end_date', 'Bitiş tarihi başlangıç tarihinden sonra olmalıdır.'],
  ])('refuses %j', (values, path, message) => {
    expect(firstError(values)).toEqual({ path, message });
  });

  it('accepts a free package ending on its start day', () => {
    expect(firstError({ price: 0, end_date: valid.start_date })).toBeNull();
  });

  it('fills a new package and the gaps of a stored one', () => {
    expect(packageFormValues(undefined, '2025-01-31')).toEqual({
      name: '',
      description: '',
      lesson_count: 1,
      price: 0,
      is_active: true,
      start_date: '2025-01-31',
      end_date: '2025-02-28',
    });
    expect(
      packageFormValues(
        { id: 4, name: 'P', lesson_count: null, price: null, is_active: false },
        '2025-05-10',
      ),
    ).toMatchObject({
      lesson_count: 1,
      price: 0,
      is_active: false,
      start_date: '2025-05-10',
      end_date: '2025-06-10',
    });
  });

  it.each([
    [1000, 8, 'Ders başı ücret: 125,00 ₺'],
    [100, 3, 'Ders başı ücret: 33,33 ₺'],
    [0, 8, null],
    [1000, 0, null],
    [Number.NaN, 8, null],
  ])('per-lesson hint for %s over %s lessons', (price, lessons, hint) => {
    expect(perLessonHint(price, lessons)).toBe(hint);
  });
});

describe('lesson package bodies', () => {
  const row = { id: 9, name: 'Eski', lesson_count: 4, price: 400 };

  it('creates with the form values and the student', () => {
    expect(packageBody({ ...valid, name: ' Yaz Paketi ' }, 3, 7)).toEqual({
      ...valid,
      student_id: 3,
      company_id: 7,
    });
  });

  it.each([
    [{}, 4, 400],
    [{ lesson_count: true }, 8, 400],
    [{ price: true }, 4, 1000],
    [{ lesson_count: true, price: true }, 8, 1000],
  ])('updates with %j edited: %s lessons, price %s', (edited, lessons, price) => {
    expect(packageBody(valid, 3, 7, row, edited)).toMatchObject({ id: 9, lesson_count: lessons, price });
  });

  it('sends 1 lesson and price 0 back for an untouched empty row', () => {
    expect(packageBody(valid, 3, 7, { id: 2, lesson_count: null, price: null })).toMatchObject({
      lesson_count: 1,
      price: 0,
    });
  });

  it('lists only the present lines in the delete confirmation', () => {
    expect(packageDeleteLines({ id: 1, name: 'Yaz', lesson_count: 0, price: 250 })).toEqual([
      'Paketi silmek istediğinizden emin misiniz?',
      'Paket Adı: Yaz',
      'Paket Ücreti: 250,00 ₺',
      'Bu işlem geri alınamaz. Paket kalıcı olarak silinecektir.',
    ]);
  });
});
