import { z } from 'zod';
import { SHORTCODE_LIMIT } from './catalogue';

export const classSchema = z.object({ name: z.string().trim().min(1, 'Sınıf adı belirtin.') });

export const branchSchema = z.object({
  classes_id: z
    .union([z.number(), z.literal('')])
    .refine((value): boolean => value !== '', 'Sınıf belirtin.'),
  name: z.string().trim().min(1, 'Şube adı belirtin.'),
});

export const lessonSchema = z.object({
  shortcode: z
    .string()
    .trim()
    .min(1, 'Ders kısa kodu belirtin.')
    .refine((value) => [...value].length <= SHORTCODE_LIMIT, 'En fazla 15 karakter belirtebilirsiniz.'),
  name: z.string().trim().min(1, 'Ders adı belirtin.'),
});
