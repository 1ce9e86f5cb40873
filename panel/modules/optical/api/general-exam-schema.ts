import { z } from 'zod';

const visibleText = (html: string) => html.replace(/<[^>]*>/g, '').trim();
const optionalId = z.union([z.number(), z.literal('')]);

export const generalExamSchema = z
  .object({
    individual: z.boolean(),
    students: z.array(z.object({ value: z.number(), label: z.string() })),
    class_id: optionalId,
    branch_id: optionalId,
    exam_name: z.string().trim().min(1, 'Sınav adı belirtin.'),
    exam_description: z
      .string()
      .refine((html) => visibleText(html).length >= 3 || html.includes('<img'), 'Sınav açıklaması belirtin.'),
    exam_date: z.string().min(1, 'Lütfen sınav tarihini belirtin.'),
    duration_minutes: z
      .union([z.number(), z.literal('')])
      .refine((value) => value !== '' && Number.isFinite(value) && value >= 1, 'Süre belirtin.'),
    /** Files picked in the create dialog, sent with the create call. */
    documents: z.array(z.instanceof(File)),
    /** Addresses of documents already stored (update only). */
    addresses: z.array(z.string()),
  })
  .superRefine((values, ctx) => {
    if (values.individual && values.students.length === 0)
      ctx.addIssue({ code: 'custom', path: ['students'], message: 'En az bir kayıt ID belirtmelisiniz.' });
    if (!values.individual && values.class_id === '')
      ctx.addIssue({ code: 'custom', path: ['class_id'], message: 'Sınıf belirtin.' });
    if (!values.individual && values.branch_id === '')
      ctx.addIssue({ code: 'custom', path: ['branch_id'], message: 'Şube belirtin.' });
  });

export type GeneralExamValues = z.infer<typeof generalExamSchema>;
