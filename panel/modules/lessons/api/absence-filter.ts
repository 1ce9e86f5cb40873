import { z } from 'zod';

/** The absences filter: both days required, the end not before the start, a count of at least 1. */
export const absenceFilterSchema = z
  .object({
    classes_branch: z.union([z.number(), z.literal('')]),
    start: z.string().min(1, 'Lütfen tarih belirtin.'),
    end: z.string().min(1, 'Lütfen tarih belirtin.'),
    min: z
      .string()
      .trim()
      .min(1, 'Lütfen kayıt sayısı belirtin.')
      .refine(
        (value) => /^\d+$/.test(value) && Number(value) >= 1,
        'Lütfen geçerli bir kayıt sayısı belirtin',
      ),
  })
  .refine((values) => !values.start || !values.end || values.end >= values.start, {
    path: ['end'],
    message: 'Bitiş tarihi başlangıç tarihinden önce olamaz',
  });

export type AbsenceFilter = z.infer<typeof absenceFilterSchema>;
