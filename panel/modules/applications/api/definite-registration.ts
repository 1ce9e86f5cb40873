import { z } from 'zod';
import { digitsOnly } from '@shell/inputs';
import type { Registration } from './registration-types';

export type DefiniteMode = 'new' | 'convert' | 'update' | 'renew';

export const MODE_TEXTS: Record<DefiniteMode, { title: string; endpoint: string }> = {
  new: { title: 'Kesin Kayıt Oluştur', endpoint: '/registration/certain/new/create' },
  convert: { title: 'Kesin Kayıt Oluştur', endpoint: '/registration/certain/create' },
  update: { title: 'Kesin Kaydı Düzenle', endpoint: '/registration/certain/create' },
  renew: { title: 'Kaydı Yenile', endpoint: '/registration/certain/new/create' },
};

export const INTERVAL_OPTIONS = [
  { value: 1, label: 'Her ay' },
  { value: 2, label: '2 ayda bir' },
  { value: 3, label: '3 ayda bir' },
  { value: 4, label: '4 ayda bir' },
  { value: 5, label: '5 ayda bir' },
  { value: 6, label: '6 ayda bir' },
] as const;

type Seed = Record<string, unknown>;

export const EMPTY_REGISTRATION: Seed = {
  id: '',
  registration_application_id: '',
  identity: '',
  active_period: '',
  scholl: '',
  parent_identity: '',
  name_lastname: '',
  parent_name_lastname: '',
  date_of_birth: '',
  parent_email: '',
  email: '',
  phone: '',
  parent_phone: '',
  address: '',
  monthly_date: '',
  notes: '',
  first_installment_date: '',
  created_at: '',
  class: 0,
  class_branch: 0,
  registration_fee: 0,
  payment_method: 0,
  payment_installment: 0,
  installment_maturity_range: 0,
};

const notSet = (value: unknown) =>
  value === null || value === undefined || value === '' || value === 0 || value === false;

/** `yyyy-MM-dd` of a date or date-time text, read as a calendar date. */
export function dateText(value: unknown): string {
  if (typeof value !== 'string') return '';
  const match = /^(\d{4}-\d{2}-\d{2})/.exec(value.trim());
  return match ? match[1]! : '';
}

/** The record the dialog starts from, by mode, with its dates and references normalised. */
export function seedFor(mode: DefiniteMode, record?: Registration | null): Seed {
  if (mode === 'new' || !record) return { ...EMPTY_REGISTRATION };
  let seed: Seed = { ...record };
  if (mode === 'renew') {
    seed = {
      ...seed,
      active_period: null,
      class: null,
      class_branch: null,
      classes: null,
      classes_branch: null,
      monthly_date: null,
      payment_installment: null,
      payment_method: null,
      period: null,
      registration_installment: null,
      notes: '',
      registration_fee: '',
      is_renew: true,
    };
  }
  const method = seed.payment_method;
  return {
    ...seed,
    date_of_birth: dateText(seed.date_of_birth),
    first_installment_date: notSet(seed.first_installment_date)
      ? null
      : dateText(seed.first_installment_date),
    created_at: notSet(seed.created_at) ? null : dateText(seed.created_at),
    parent_phone: notSet(seed.parent_phone) ? '' : seed.parent_phone,
    registration_fee: notSet(seed.registration_fee) ? 0 : seed.registration_fee,
    payment_method:
      method && typeof method === 'object'
        ? ((method as { id?: unknown }).id ?? 0)
        : notSet(method)
          ? 0
          : method,
    monthly_date: notSet(seed.monthly_date) ? '' : seed.monthly_date,
  };
}

const idOf = (value: unknown): number | '' => {
  if (value && typeof value === 'object') return idOf((value as { id?: unknown }).id);
  const number = Number(value);
  return Number.isFinite(number) && number !== 0 && value !== '' && value !== null ? number : '';
};
const textOf = (value: unknown): string =>
  value === null || value === undefined ? '' : typeof value === 'number' ? String(value) : String(value);

export interface DefiniteValues {
  active_period: number | '';
  scholl: string;
  identity: string;
  name_lastname: string;
  date_of_birth: string;
  email: string;
  phone: string;
  class: number | '';
  class_branch: number | '';
  parent_identity: string;
  parent_name_lastname: string;
  parent_phone: string;
  parent_email: string;
  registration_fee: number | '';
  address: string;
  payment_method: number | '';
  payment_installment: number | '';
  monthly_date: string;
  installment_maturity_range: number | '';
  first_installment_date: string;
  created_at: string;
  notes: string;
}

export const DEFINITE_FIELDS = [
  'active_period',
  'scholl',
  'identity',
  'name_lastname',
  'date_of_birth',
  'email',
  'phone',
  'class',
  'class_branch',
  'parent_identity',
  'parent_name_lastname',
  'parent_phone',
  'parent_email',
  'registration_fee',
  'address',
  'payment_method',
  'payment_installment',
  'monthly_date',
  'installment_maturity_range',
  'first_installment_date',
  'created_at',
  'notes',
] as const satisfies readonly (keyof DefiniteValues)[];

/** The form's starting values; the fee is left empty for a new registration unless the institution is an academy. */
export function formValues(seed: Seed, mode: DefiniteMode, isAcademy: boolean): DefiniteValues {
  const fee = Number(seed.registration_fee);
  const monthly = Number(seed.monthly_date);
  return {
    active_period: idOf(seed.active_period),
    scholl: textOf(seed.scholl),
    identity: textOf(seed.identity),
    name_lastname: textOf(seed.name_lastname),
    date_of_birth: textOf(seed.date_of_birth),
    email: textOf(seed.email),
    phone: digitsOnly(textOf(seed.phone)),
    class: idOf(seed.class),
    class_branch: idOf(seed.class_branch),
    parent_identity: textOf(seed.parent_identity),
    parent_name_lastname: textOf(seed.parent_name_lastname),
    parent_phone: digitsOnly(textOf(seed.parent_phone)),
    parent_email: textOf(seed.parent_email),
    registration_fee:
      mode === 'new' && !isAcademy ? '' : seed.registration_fee === '' || !Number.isFinite(fee) ? '' : fee,
    address: textOf(seed.address),
    payment_method: idOf(seed.payment_method),
    payment_installment: idOf(seed.payment_installment),
    monthly_date: Number.isFinite(monthly) && monthly !== 0 ? String(monthly) : '',
    installment_maturity_range: idOf(seed.installment_maturity_range),
    first_installment_date: textOf(seed.first_installment_date),
    created_at: textOf(seed.created_at),
    notes: textOf(seed.notes),
  };
}

const ID_FIELDS = new Set([
  'active_period',
  'class',
  'class_branch',
  'payment_method',
  'payment_installment',
  'installment_maturity_range',
]);

function sent(field: keyof DefiniteValues, value: unknown): { value?: unknown; omit?: boolean } {
  if (ID_FIELDS.has(field)) return { value: value === '' ? '' : String(value) };
  if (field === 'identity' || field === 'parent_identity') {
    const text = String(value).trim();
    const number = Number(text);
    return { value: text !== '' && Number.isFinite(number) ? number : '' };
  }
  if (field === 'phone' || field === 'parent_phone') return { value: digitsOnly(String(value), 10) };
  if (field === 'registration_fee') return value === '' ? { omit: true } : { value: Number(value) };
  return { value };
}

/** The body: the seed with every edited field replaced by its sent form, `isUpdate` and the institution. */
export function definiteBody(
  seed: Seed,
  values: DefiniteValues,
  edited: ReadonlySet<string>,
  mode: DefiniteMode,
  companyId: unknown,
): Record<string, unknown> {
  const body: Record<string, unknown> = { ...seed };
  for (const field of DEFINITE_FIELDS) {
    if (!edited.has(field)) continue;
    const converted = sent(field, values[field]);
    if (converted.omit) delete body[field];
    else body[field] = converted.value;
  }
  body.isUpdate = mode === 'update' || mode === 'renew';
  body.registration_application_id = companyId;
  return body;
}

export function definiteSuccess(record: { identity?: unknown; name_lastname?: unknown } | undefined): string {
  const identity = record?.identity ?? '';
  const name = record?.name_lastname ?? '';
  return `${String(identity)} numaralı ${String(name)} kişisi başarıyla kesin kaydı yapıldı.`;
}

const lengthRule = (min: number, max: number, short: string, long: string) =>
  z
    .string()
    .refine((v) => v === '' || v.length >= min, short)
    .refine((v) => v.length <= max, long);

export interface LoadedLists {
  classIds?: ReadonlySet<number>;
  branchIds?: ReadonlySet<number>;
}

/** The form's rules; the class and branch must be among the loaded lists once those have loaded. */
export function definiteSchema(lists: LoadedLists = {}, withFee = true) {
  const chosen = (message: string, ids?: ReadonlySet<number>) =>
    z.union([z.number(), z.literal('')]).refine((v) => v !== '' && (!ids || ids.has(v)), message);
  return z.object({
    active_period: chosen('Lütfen dönem seçin'),
    scholl: lengthRule(3, 50, 'Minimum 3 karakter girin', 'Maksimum 50 karakter girin'),
    identity: z
      .string()
      .min(1, 'T.C Kimlik numarası zorunludur.')
      .min(11, 'Minimum 11 karakter girin')
      .max(11, 'Maksimum 11 karakter girin'),
    name_lastname: z
      .string()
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
    class: chosen('Lütfen sınıfını seçin', lists.classIds),
    class_branch: chosen('Lütfen şube seçin', lists.branchIds),
    parent_identity: lengthRule(11, 11, 'Minimum 11 karakter girin', 'Maksimum 11 karakter girin'),
    parent_name_lastname: lengthRule(3, 50, 'Minimum 3 karakter girin', 'Maksimum 50 karakter girin'),
    parent_phone: z.string(),
    parent_email: z
      .string()
      .refine((v) => v === '' || z.email().safeParse(v).success, 'Geçersiz veli email adresi girdiniz')
      .refine((v) => v === '' || v.length >= 3, 'Minimum 3 karakter')
      .refine((v) => v.length <= 50, 'Maksimum 50 karakter'),
    registration_fee: withFee
      ? z
          .union([z.number(), z.literal('')])
          .refine((v) => v !== '' && Number.isFinite(v), 'Lütfen kayıt ücretini belirtin.')
      : z.union([z.number(), z.literal('')]),
    address: z.string().min(1, 'Lütfen adres bilgisi belirtin.').min(3, 'Minimum 3 karakter girin'),
    payment_method: chosen('Lütfen ödeme yöntemi seçin'),
    payment_installment: chosen('Lütfen taksit seçin'),
    monthly_date: z
      .string()
      .refine((v) => /^\d{1,2}$/.test(v) && Number(v) >= 1 && Number(v) <= 29, 'Geçersiz gün'),
    installment_maturity_range: chosen('Lütfen taksit vade aralığı seçin'),
    first_installment_date: z.string(),
    created_at: z.string(),
    notes: z.string(),
  });
}
