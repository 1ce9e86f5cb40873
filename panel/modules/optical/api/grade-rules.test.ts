import { describe, expect, it } from 'vitest';
import type { ExamStudent } from './general-exams';
import { bulkPlan, noteError, rowValues } from './grade-rules';

describe('noteError', () => {
  it.each([
    ['', null],
    ['100', null],
    ['0', null],
    ['99.1234567891', null],
    ['85,5', null],
    ['100.5', "Not 100'den büyük olamaz"],
    ['-0.5', "Not 0'dan küçük olamaz"],
    ['abc', 'Not bir sayı olmalıdır.'],
  ])('%j → %s', (text, message) => {
    expect(noteError(text)).toBe(message);
  });
});

const finalised: ExamStudent = {
  id: 1,
  name_lastname: 'Ayşe Yılmaz',
  evaluation: [{ id: 11, evaluation_note: 90, evaluation_description: 'Çok iyi', is_finalized: true }],
};
const draft: ExamStudent = {
  id: 2,
  name_lastname: 'Ali Kaya',
  evaluation: [{ id: 12, evaluation_note: 60, evaluation_description: 'Orta', is_finalized: false }],
};
const fresh: ExamStudent = { id: 3, name_lastname: 'Can Demir', evaluation: null };
const untouched: ExamStudent = { id: 4, name_lastname: '', evaluation: null };

describe('rowValues', () => {
  it('a finalised stored evaluation wins over anything typed or saved', () => {
    expect(rowValues(finalised, { note: '10', description: 'x', finalized: true }, { note: '20' })).toEqual({
      note: '90',
      description: 'Çok iyi',
      finalized: true,
    });
  });
  it('then what was saved in this visit, shown finalised; then what was typed; then the stored values', () => {
    expect(rowValues(draft, { note: '70', description: 'İyi', finalized: true }, { note: '20' })).toEqual({
      note: '70',
      description: 'İyi',
      finalized: true,
    });
    expect(rowValues(draft, undefined, { note: '75' })).toEqual({
      note: '75',
      description: 'Orta',
      finalized: false,
    });
    expect(rowValues(fresh, undefined, undefined)).toEqual({ note: '', description: '', finalized: false });
  });
});

describe('bulkPlan', () => {
  const typed = new Map<number, { note?: string; description?: string }>([
    [2, { note: '100' }],
    [3, { note: '85', description: '' }],
  ]);
  const valuesOf = (student: ExamStudent) => rowValues(student, undefined, typed.get(student.id));

  it('sends typed and stored grades, skips untouched rows, and marks empty texts as "-"', () => {
    const plan = bulkPlan([finalised, draft, fresh, untouched], valuesOf);
    expect(plan.errors).toEqual([]);
    expect(plan.skipped).toBe(1);
    expect(plan.withoutDescription).toBe(1);
    expect(plan.saves.map((s) => [s.student.id, s.id, s.note, s.description])).toEqual([
      [1, 11, 90, 'Çok iyi'],
      [2, 12, 100, 'Orta'],
      [3, undefined, 85, '-'],
    ]);
  });

  it('a grade above 100 or below 0 stops the save, named by the student or their position', () => {
    typed.set(4, { note: '100.5' });
    typed.set(3, { note: '-1' });
    const plan = bulkPlan([finalised, draft, fresh, untouched], valuesOf);
    expect(plan.errors).toEqual(["Can Demir: Not 0'dan küçük olamaz", "Öğrenci 4: Not 100'den büyük olamaz"]);
  });

  it('a stored evaluation without an id cannot be saved', () => {
    const broken: ExamStudent = { id: 5, name_lastname: 'Eda Su', evaluation: [{ evaluation_note: 50 }] };
    const plan = bulkPlan([broken], (s) => rowValues(s, undefined, undefined));
    expect(plan.unsaveable).toEqual(['Eda Su']);
    expect(plan.saves).toEqual([]);
  });
});
