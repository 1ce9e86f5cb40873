/** The rules of the written exams' evaluation table: what a row shows, what a grade may be, what a bulk save sends. */
import type { ExamStudent } from './general-exams';

export interface RowValues {
  note: string;
  description: string;
  finalized: boolean;
}

export interface Typed {
  note?: string;
  description?: string;
}

export const noteText = (value: unknown) =>
  value === null || value === undefined || value === '' ? '' : String(value);

/** The message under a grade once the field is left; null when it is empty or between 0 and 100. */
export function noteError(text: string): string | null {
  const trimmed = text.trim();
  if (trimmed === '') return null;
  const value = Number(trimmed.replace(',', '.'));
  if (!Number.isFinite(value)) return 'Not bir sayı olmalıdır.';
  if (value < 0) return "Not 0'dan küçük olamaz";
  if (value > 100) return "Not 100'den büyük olamaz";
  return null;
}

export const storedEvaluation = (student: ExamStudent) => student.evaluation?.[0] ?? null;

/**
 * A row's values: a finalised stored evaluation as stored; else what was saved in this visit (then shown
 * finalised); else what was typed; else the stored values. An unevaluated student starts empty.
 */
export function rowValues(
  student: ExamStudent,
  saved: RowValues | undefined,
  typed: Typed | undefined,
): RowValues {
  const stored = storedEvaluation(student);
  const storedValues = {
    note: noteText(stored?.evaluation_note),
    description: stored?.evaluation_description ?? '',
  };
  if (stored?.is_finalized) return { ...storedValues, finalized: true };
  if (saved) return { ...saved, finalized: true };
  return {
    note: typed?.note ?? storedValues.note,
    description: typed?.description ?? storedValues.description,
    finalized: false,
  };
}

export interface PlannedSave {
  student: ExamStudent;
  name: string;
  /** The stored evaluation's id: the save is an update. */
  id: number | undefined;
  note: number;
  description: string;
}

export interface BulkPlan {
  /** "name: message" for each grade outside 0–100; the save stops when there is any. */
  errors: string[];
  saves: PlannedSave[];
  /** Students with neither a typed nor a stored grade: left out, not sent as 0 to be refused. */
  skipped: number;
  /** Students sent with a grade and no text, whose parents see "-". */
  withoutDescription: number;
  /** Students whose stored evaluation has no id: they cannot be saved. */
  unsaveable: string[];
}

const studentName = (student: ExamStudent, position: number) =>
  student.name_lastname?.trim() || `Öğrenci ${position}`;

/** What "Tüm Değerlendirmeleri Kaydet" does with the table's rows. */
export function bulkPlan(
  students: readonly ExamStudent[],
  valuesOf: (student: ExamStudent) => RowValues,
): BulkPlan {
  const plan: BulkPlan = { errors: [], saves: [], skipped: 0, withoutDescription: 0, unsaveable: [] };
  students.forEach((student, index) => {
    const name = studentName(student, index + 1);
    const values = valuesOf(student);
    const error = noteError(values.note);
    if (error) {
      plan.errors.push(`${name}: ${error}`);
      return;
    }
    if (values.note.trim() === '') {
      plan.skipped += 1;
      return;
    }
    const stored = storedEvaluation(student);
    if (stored && typeof stored.id !== 'number') {
      plan.unsaveable.push(name);
      return;
    }
    const description = values.description.trim();
    if (!description) plan.withoutDescription += 1;
    plan.saves.push({
      student,
      name,
      id: stored?.id,
      note: Number(values.note.trim().replace(',', '.')),
      description: description || '-',
    });
  });
  return plan;
}
