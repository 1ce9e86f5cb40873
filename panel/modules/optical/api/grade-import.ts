import type { ExamStudent } from './general-exams';
import type { Typed } from './grade-rules';

export interface ImportedGrade {
  id: number;
  values: Typed;
}

export interface GradeImportResult {
  rows: ImportedGrade[];
  /** Spreadsheet rows that named no student of the exam. */
  unmatched: number;
  /** Rows of students whose evaluation is finalised: left as they are. */
  locked: number;
}

const text = (value: unknown) => (value === undefined || value === null ? '' : String(value).trim());
const nameKey = (name: string) => name.toLocaleUpperCase('tr').replace(/\s+/g, ' ').trim();

/**
 * Puts spreadsheet rows onto the exam's students: by student number, else by a name only one student has.
 * The values become typed values of the table; nothing is saved until the user saves.
 */
export function importedGrades(
  students: readonly ExamStudent[],
  rows: readonly Record<string, unknown>[],
  isLocked: (student: ExamStudent) => boolean,
): GradeImportResult {
  const byNumber = new Map<string, ExamStudent>();
  const byName = new Map<string, ExamStudent | null>();
  for (const student of students) {
    const number = text(student.unique_id).toLocaleUpperCase('tr');
    if (number) byNumber.set(number, student);
    const name = nameKey(student.name_lastname ?? '');
    if (name) byName.set(name, byName.has(name) ? null : student);
  }
  const result: GradeImportResult = { rows: [], unmatched: 0, locked: 0 };
  for (const row of rows) {
    const student =
      byNumber.get(text(row.unique_id).toLocaleUpperCase('tr')) ??
      byName.get(nameKey(text(row.name_lastname)));
    if (!student) {
      result.unmatched += 1;
      continue;
    }
    if (isLocked(student)) {
      result.locked += 1;
      continue;
    }
    const values: Typed = {};
    const note = text(row.note).replace(',', '.');
    if (note) values.note = note;
    const description = text(row.description);
    if (description) values.description = description;
    result.rows.push({ id: student.id, values });
  }
  return result;
}
