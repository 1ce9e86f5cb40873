import { z } from 'zod';
import { digitsOnly, passesIdentityChecksum } from '@shell/inputs';

const name = (missing: string) =>
  z.string().trim().min(1, missing).min(2, 'Minimum 2 karakter girin').max(50, 'Maksimum 50 karakter girin');

export const employeeSchema = z.object({
  name: name('Lütfen adı belirtin.'),
  surname: name('Lütfen soyadı belirtin.'),
  identity: z
    .string()
    .min(1, 'T.C Kimlik numarası zorunludur.')
    .refine((value) => passesIdentityChecksum(value), 'Geçerli bir T.C. kimlik numarası girin.'),
  phone: z
    .string()
    .refine((value) => digitsOnly(value).length === 10, 'Lütfen geçerli bir telefon numarası girin.'),
  email: z
    .string()
    .trim()
    .refine(
      (value) => value === '' || z.string().email().safeParse(value).success,
      'Geçersiz email adresi girdiniz',
    ),
  job_id: z
    .union([z.number(), z.literal('')])
    .refine((value): boolean => value !== '', 'Lütfen görev seçin.'),
  major_id: z.union([z.number(), z.literal('')]),
  is_active: z.boolean(),
});

export const majorSchema = z.object({ name: z.string().trim().min(1, 'Branş adı belirtin.') });
