import { describe, expect, it } from 'vitest';
import type { ExamStudent } from './general-exams';
import { importedGrades } from './grade-import';

const students: ExamStudent[] = [
  { id: 1, unique_id: 'OGR1', name_lastname: 'Ayşe Yılmaz' },
  { id: 2, unique_id: 'OGR2', name_lastname: 'Ali Kaya' },
  { id: 3, unique_id: null, name_lastname: 'Can Demir' },
  { id: 4, unique_id: 'OGR4', name_lastname: 'Can Demir' },
  { id: 5, unique_id: 'OGR5', name_lastname: 'Eda Su' },
];

describe('importedGrades', () => {
  it('finds students by number, else by a name only one has; finalised rows stay as they are', () => {
    const result = importedGrades(
      students,
      [
        { unique_id: 'ogr1', note: '85,5', description: 'İyi' },
        { name_lastname: 'ali  KAYA', note: 90 },
        { name_lastname: 'Can Demir', note: '70' },
        { unique_id: 'OGR9', note: '50' },
        { unique_id: 'OGR5', note: '40' },
      ],
      (student) => student.id === 5,
    );
    expect(result.rows).toEqual([
      { id: 1, values: { note: '85.5', description: 'İyi' } },
      { id: 2, values: { note: '90' } },
    ]);
    expect(result.unmatched).toBe(2);
    expect(result.locked).toBe(1);
  });
});
