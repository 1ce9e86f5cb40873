import { describe, expect, it } from 'vitest';
import { branchSchema, classSchema, lessonSchema } from './catalogue-schemas';

const message = (result: { success: boolean; error?: { issues: { message: string }[] } }) =>
  result.success ? null : result.error!.issues[0]!.message;

describe('catalogue-schemas: lessonSchema', () => {
  it.each([
    ['ABCDEFGHIJKLMNO', null],
    ['ABCDEFGHIJKLMNOP', 'En fazla 15 karakter belirtebilirsiniz.'],
    ['ÇĞİÖŞÜçğıöşüABC', null],
    ['  ', 'Ders kısa kodu belirtin.'],
  ])('short code %j', (shortcode, expected) => {
    expect(message(lessonSchema.safeParse({ shortcode, name: 'Matematik' }))).toBe(expected);
  });

  it('needs a name', () => {
    expect(message(lessonSchema.safeParse({ shortcode: 'MAT', name: ' ' }))).toBe('Ders adı belirtin.');
  });
});

describe('catalogue-schemas: classSchema and branchSchema', () => {
  it.each([
    [classSchema, { name: '' }, 'Sınıf adı belirtin.'],
    [branchSchema, { classes_id: '', name: 'A' }, 'Sınıf belirtin.'],
    [branchSchema, { classes_id: 3, name: '' }, 'Şube adı belirtin.'],
    [branchSchema, { classes_id: 3, name: '9-A' }, null],
  ] as const)('%#', (schema, values, expected) => {
    expect(message(schema.safeParse(values))).toBe(expected);
  });
});
