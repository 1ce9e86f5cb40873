import { z } from 'zod';
import { isPastDeadline } from './homework-rules';

const visibleText = (html: string) => html.replace(/<[^>]*>/g, '').trim();
const optionalId = z.union([z.number(), z.literal('')]);

export const homeworkSchema = z
  .object({
    individual: z.boolean(),
    students: z.array(z.object({ value: z.number(), label: z.string() })),
    classes_id: optionalId,
    classes_branch_id: optionalId,
    lessons_id: optionalId.refine((value): boolean => value !== '', 'Ders belirtin.'),
    homework_details: z
      .string()
      .refine((html) => visibleText(html).length >= 3 || html.includes('<img'), 'Ödev açıklaması belirtin.'),
    homework_time: z
      .string()
      .min(1, 'Lütfen ödev bitiş tarihini belirtin.')
      .refine((value) => !isPastDeadline(value), 'Ödev bitiş tarihini geçmiş bir tarih belirtemezsiniz.'),
    documents: z.array(z.instanceof(File)),
    /** Addresses of documents already stored (update only). */
    addresses: z.array(z.string()),
  })
  .superRefine((values, ctx) => {
    if (values.individual && values.students.length === 0)
      ctx.addIssue({ code: 'custom', path: ['students'], message: 'En az bir kayıt ID belirtmelisiniz.' });
    if (!values.individual && values.classes_id === '')
      ctx.addIssue({ code: 'custom', path: ['classes_id'], message: 'Sınıf belirtin.' });
    if (!values.individual && values.classes_branch_id === '')
      ctx.addIssue({ code: 'custom', path: ['classes_branch_id'], message: 'Şube belirtin.' });
  });

export type HomeworkValues = z.infer<typeof homeworkSchema>;
