import { z } from 'zod';
import { formatMoney } from '@shell/format';

export interface LessonPackage {
  id: number;
  student_id?: number;
  name?: string;
  description?: string;
  lesson_count?: number | null;
  price?: number | null;
  price_per_lesson?: number | null;
  start_date?: string | null;
  end_date?: string | null;
  is_active?: boolean;
  [field: string]: unknown;
}

const pad = (value: number) => String(value).padStart(2, '0');
const isoDay = (date: Date) => `${date.getFullYear()}-${pad(date.getMonth() + 1)}-${pad(date.getDate())}`;

/** The same day number one calendar month later, clamped to that month's last day ("2025-01-31" → "2025-02-28"). */
export function oneMonthLater(day: string): string {
  const [year, month, date] = day.split('-').map(Number) as [number, number, number];
  const lastDay = new Date(year, month + 1, 0).getDate();
  return isoDay(new Date(year, month, Math.min(date, lastDay)));
}

export const todayIso = () => isoDay(new Date());

export const packageSchema = z
  .object({
    name: z.string().trim().min(1, 'Paket adı gereklidir.').min(2, 'Paket adı en az 2 karakter olmalıdır.'),
    lesson_count: z
      .number({ error: 'Ders hakkı gereklidir.' })
      .int('Ders hakkı gereklidir.')
      .min(1, 'Ders hakkı en az 1 olmalıdır.'),
    price: z.number({ error: 'Paket ücreti gereklidir.' }).min(0, 'Paket ücreti negatif olamaz.'),
    is_active: z.boolean(),
    start_date: z.string().min(1, 'Başlangıç tarihi gereklidir.'),
    end_date: z.string().min(1, 'Bitiş tarihi gereklidir.'),
    description: z.string(),
  })
  .refine((values) => !values.start_date || !values.end_date || values.end_date >= values.start_date, {
    path: ['end_date'],
    message: 'Bitiş tarihi başlangıç tarihinden sonra olmalıdır.',
  });

export type PackageValues = z.infer<typeof packageSchema>;

/** Form values of a new package (today) or of a stored one, with its gaps filled. */
export function packageFormValues(row: LessonPackage | undefined, today = todayIso()): PackageValues {
  return {
    name: row?.name ?? '',
    description: row?.description ?? '',
    lesson_count: row?.lesson_count ? Number(row.lesson_count) : 1,
    price: row?.price ? Number(row.price) : 0,
    is_active: row?.is_active ?? true,
    start_date: row?.start_date ? row.start_date.slice(0, 10) : today,
    end_date: row?.end_date ? row.end_date.slice(0, 10) : oneMonthLater(today),
  };
}

/** "Ders başı ücret: …" while both the price and the lesson count are above 0. */
export function perLessonHint(price: unknown, lessons: unknown): string | null {
  const amount = Number(price);
  const count = Number(lessons);
  if (!(amount > 0) || !(count > 0)) return null;
  return `Ders başı ücret: ${formatMoney(amount / count)}`;
}

/**
 * The body of a create (no row) or an update. On update the lesson count and price come from the form only
 * when the user edited them; otherwise the stored values (1 and 0 when empty) are sent back.
 */
export function packageBody(
  values: PackageValues,
  studentId: number,
  companyId: unknown,
  row?: LessonPackage,
  edited: { lesson_count?: boolean; price?: boolean } = {},
) {
  const body = {
    name: values.name.trim(),
    description: values.description,
    lesson_count: values.lesson_count,
    price: values.price,
    start_date: values.start_date,
    end_date: values.end_date,
    is_active: values.is_active,
    student_id: studentId,
    company_id: companyId,
  };
  if (!row) return body;
  return {
    ...body,
    id: row.id,
    lesson_count: edited.lesson_count ? values.lesson_count : Number(row.lesson_count || 1),
    price: edited.price ? values.price : Number(row.price || 0),
  };
}

/** The lines of the delete confirmation; the package's own lines only when present. */
export function packageDeleteLines(row: LessonPackage): string[] {
  const lines = ['Paketi silmek istediğinizden emin misiniz?'];
  if (row.name) lines.push(`Paket Adı: ${row.name}`);
  if (row.lesson_count) lines.push(`Ders Hakkı: ${row.lesson_count} Ders`);
  if (row.price !== null && row.price !== undefined) lines.push(`Paket Ücreti: ${formatMoney(row.price)}`);
  lines.push('Bu işlem geri alınamaz. Paket kalıcı olarak silinecektir.');
  return lines;
}
