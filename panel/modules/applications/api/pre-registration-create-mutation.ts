import { useMutation, useQueryClient } from '@tanstack/react-query';
import { z } from 'zod';
import { apiClient } from '@shell/api';
import { digitsOnly } from '@shell/inputs';
import { useCompanyScope } from '@shell/session';
import { applicationKeys } from './keys';

const optionalId = z.union([z.number(), z.literal('')]);

export const preRegistrationSchema = z.object({
  identity: z
    .string()
    .min(1, 'T.C Kimlik numarası zorunludur.')
    .min(11, 'Minimum 11 karakter girin')
    .max(11, 'Maksimum 11 karakter girin'),
  name_lastname: z
    .string()
    .trim()
    .min(1, 'Lütfen adı soyadı belirtin.')
    .min(3, 'Minimum 3 karakter girin')
    .max(50, 'Maksimum 50 karakter girin'),
  date_of_birth: z.string(),
  email: z
    .string()
    .min(1, 'Email adresi zorunludur')
    .pipe(z.email('Geçersiz email adresi girdiniz'))
    .pipe(z.string().min(3, 'Minimum 3 karakter').max(50, 'Maksimum 50 karakter')),
  phone: z.string().min(1, 'Lütfen geçerli bir telefon numarası girin.'),
  class: optionalId.refine((value) => value !== '' && value > 0, 'Lütfen sınıfını seçin'),
});

export type PreRegistrationValues = z.infer<typeof preRegistrationSchema>;

export const EMPTY_PRE_REGISTRATION: PreRegistrationValues = {
  identity: '',
  name_lastname: '',
  date_of_birth: '',
  email: '',
  phone: '',
  class: '',
};

/** A number when the text parses as one, else the empty string, as the service expects identities. */
export function numberOrEmpty(text: string): number | '' {
  const trimmed = text.trim();
  if (trimmed === '') return '';
  const value = Number(trimmed);
  return Number.isFinite(value) ? value : '';
}

export function preRegistrationBody(values: PreRegistrationValues, companyId: unknown) {
  const classId = String(values.class);
  return {
    registration_application_id: companyId,
    identity: numberOrEmpty(values.identity),
    name_lastname: values.name_lastname,
    date_of_birth: values.date_of_birth,
    email: values.email,
    phone: digitsOnly(values.phone, 10),
    class: classId,
    classes: classId,
    class_branch: 0,
  };
}

export function preRegistrationSuccess(values: PreRegistrationValues): string {
  return `${values.identity} numaralı ${values.name_lastname} kişisi başarıyla ön kaydı yapıldı.`;
}

export function useCreatePreRegistration() {
  const { companyId } = useCompanyScope();
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: async (values: PreRegistrationValues) =>
      (await apiClient.post<unknown>('/registration/pre/create', preRegistrationBody(values, companyId)))
        .data,
    onSuccess: () => queryClient.invalidateQueries({ queryKey: applicationKeys.registrations() }),
  });
}
