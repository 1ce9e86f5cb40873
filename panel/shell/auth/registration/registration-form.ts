import { z } from 'zod';
import {
  atLeast,
  atMost,
  filled,
  isValidTaxNumber,
  loginEmailRules,
  strongPasswordRule,
  textField,
} from '../validation';

export type StepId = 'account' | 'company' | 'password' | 'verify';

export interface RegistrationValues {
  contact_name: string;
  contact_surname: string;
  contact_phone: string;
  email: string;
  company_name: string;
  tax_number: string;
  web_site: string;
  company_fax: string;
  password: string;
  is_invite: boolean;
  invitation_code: string;
  phone_code: string;
}

export const emptyRegistration: RegistrationValues = {
  contact_name: '',
  contact_surname: '',
  contact_phone: '',
  email: '',
  company_name: '',
  tax_number: '',
  web_site: '',
  company_fax: '',
  password: '',
  is_invite: false,
  invitation_code: '',
  phone_code: '',
};

const WEB_SITE = /^(?:https?:\/\/)?(?:[\p{L}\p{N}](?:[\p{L}\p{N}-]*[\p{L}\p{N}])?\.)+\p{L}{2,}\/?$/iu;

const personName = (empty: string) =>
  textField(
    [filled, empty],
    [atLeast(3), 'Minimum 3 karakter belirtin'],
    [atMost(50), 'Maksimum 50 karakter belirtin'],
  );

export const stepSchemas = {
  account: z.object({
    contact_name: personName('İletişim için adınızı belirtin.'),
    contact_surname: personName('İletişim için soyadınızı belirtin.'),
    contact_phone: textField(
      [filled, 'Lütfen telefon numaranızı belirtin'],
      [(v) => /^\d{10}$/.test(v), 'Lütfen geçerli bir telefon numarası belirtin'],
      [(v) => v.startsWith('5'), 'Cep telefonu numaranızı başında 0 olmadan, 5 ile başlayacak şekilde girin'],
    ),
    email: textField(...loginEmailRules),
  }),
  company: z.object({
    company_name: textField(
      [filled, 'Kurum adı zorunludur.'],
      [atLeast(3), 'Minimum 3 karakter girin'],
      [atMost(50), 'Maksimum 50 karakter girin'],
    ),
    tax_number: textField(
      [filled, 'Vergi numarası zorunludur.'],
      [(v) => /^\d+$/.test(v), 'Vergi numarası yalnızca rakamlardan oluşmalıdır.'],
      [(v) => v.length >= 10, 'Minimum 10 karakter girin'],
      [(v) => v.length <= 10, 'Maksimum 10 karakter girin'],
      [isValidTaxNumber, 'Geçerli bir vergi kimlik numarası girin; numara GİB kontrol hanesiyle uyuşmuyor.'],
    ),
    web_site: textField([
      (v) => v.trim() === '' || WEB_SITE.test(v.trim()),
      'Lütfen geçerli bir web sitesi belirtin.',
    ]),
  }),
  password: z
    .object({
      password: textField([(v) => v !== '', 'Şifre gerekli'], strongPasswordRule),
      is_invite: z.boolean(),
      invitation_code: z.string(),
    })
    .superRefine((values, ctx) => {
      if (!values.is_invite) return;
      const code = values.invitation_code.trim();
      const message =
        code === ''
          ? 'Lütfen davet kodunuzu girin.'
          : code.length !== 10
            ? 'Lütfen 10 haneli davet kodunu girin.'
            : null;
      if (message) ctx.addIssue({ code: 'custom', path: ['invitation_code'], message });
    }),
  verify: z.object({
    phone_code: textField([(v) => /^\d{6}$/.test(v), 'SMS ile gelen 6 haneli kodu girin.']),
  }),
} satisfies Record<StepId, z.ZodType>;

/** Shows 10 digits as (###) ###-####, as far as they go. */
export function formatPhone(digits: string): string {
  const d = digits.replace(/\D/g, '').slice(0, 10);
  if (d.length === 0) return '';
  if (d.length <= 3) return `(${d}`;
  if (d.length <= 6) return `(${d.slice(0, 3)}) ${d.slice(3)}`;
  return `(${d.slice(0, 3)}) ${d.slice(3, 6)}-${d.slice(6)}`;
}

/** The body of the registration call. */
export function registrationBody(values: RegistrationValues): Record<string, unknown> {
  const body: Record<string, unknown> = {
    contact_name: values.contact_name.trim(),
    contact_surname: values.contact_surname.trim(),
    contact_phone: values.contact_phone,
    email: values.email.trim().toLowerCase(),
    tax_number: values.tax_number.startsWith('0') ? values.tax_number : Number(values.tax_number),
    company_name: values.company_name.trim(),
    password: values.password,
    changepassword: values.password,
    is_invite: values.is_invite,
    invitation_code: values.is_invite ? values.invitation_code.trim() : '',
    phone_code: values.phone_code,
  };
  const webSite = values.web_site.trim();
  if (webSite) body.web_site = webSite;
  if (values.company_fax !== '') body.company_fax = values.company_fax;
  return body;
}

export interface FieldMatch {
  field: keyof RegistrationValues;
  step: StepId;
  /** The service says an account with this e-mail already exists. */
  exists: boolean;
}

const MATCHES: [needle: string, field: keyof RegistrationValues, step: StepId][] = [
  ['doğrulama kod', 'phone_code', 'verify'],
  ['zaten mevcut', 'email', 'account'],
  ['email', 'email', 'account'],
  ['telefon', 'contact_phone', 'account'],
  ['web site', 'web_site', 'company'],
  ['vergi', 'tax_number', 'company'],
  ['firma adı', 'company_name', 'company'],
  ['davet kodu', 'invitation_code', 'password'],
  ['şifre', 'password', 'password'],
];

/** Which field a refused registration's message is about, tried in a fixed order. */
export function matchRegistrationError(message: string): FieldMatch | null {
  const forms = [message.toLocaleLowerCase('tr-TR'), message.toLowerCase()];
  for (const [needle, field, step] of MATCHES) {
    if (forms.some((form) => form.includes(needle)))
      return { field, step, exists: needle === 'zaten mevcut' };
  }
  return null;
}

export const STEP_HINTS: Record<StepId, string | null> = {
  account: 'Bu bilgi 1. adımdadır (Hesap Bilgileri); "Geri" ile dönüp düzeltebilirsiniz.',
  company: 'Bu bilgi 2. adımdadır (Kurum Bilgileri); "Geri" ile dönüp düzeltebilirsiniz.',
  password: 'Bu bilgi 3. adımdadır (Şifre Tanımla); "Geri" ile dönüp düzeltebilirsiniz.',
  verify: null,
};
