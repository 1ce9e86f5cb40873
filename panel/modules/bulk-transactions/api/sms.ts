import { queryOptions } from '@tanstack/react-query';
import { apiClient, normalizePage, type Page } from '@shell/api';
import { formatPattern } from '@shell/format';

/** An SMS provider the main API can connect to, with the configuration keys it needs. */
export interface SmsIntegrationType {
  id: number;
  name: string;
  description?: string;
  required_fields: string[];
}

export interface SmsSettings {
  id?: number | string | null;
  sms_entegration_type_id?: number;
  sms_entegration_type?: { name?: string } | null;
  configuration?: Record<string, string>;
}

export type Recipients = 'all' | 'selected';
export type RecipientType = 'students' | 'parents' | 'both';

export interface SendValues {
  message: string;
  recipients: Recipients;
  recipient_type: RecipientType;
  student_ids: number[];
  parent_ids: number[];
}

export const SEND_DEFAULTS: SendValues = {
  message: '',
  recipients: 'selected',
  recipient_type: 'students',
  student_ids: [],
  parent_ids: [],
};

export interface RecipientStudent {
  id: number;
  name_lastname?: string | null;
  identity?: string | null;
  phone?: string | null;
  classes?: { name?: string | null } | null;
  parent_name_lastname?: string | null;
  parent_phone?: string | null;
}

export interface SmsReport {
  paketid?: string | number;
  tarih?: string;
  baslik?: string;
  adet?: number | string;
  basarili?: number | string;
  basarisiz?: number | string;
  kredi?: number | string;
  iade?: number | string;
  zamanasimi?: number | string;
  bekleyen?: number | string;
  diger?: number | string;
  durum?: string;
}

export const smsKeys = {
  all: ['bulk-transactions', 'sms'] as const,
  types: () => ['bulk-transactions', 'sms', 'types'] as const,
  settings: (companyId: unknown) => ['bulk-transactions', 'sms', 'settings', companyId] as const,
  originators: (companyId: unknown) => ['bulk-transactions', 'sms', 'originators', companyId] as const,
  credit: (companyId: unknown) => ['bulk-transactions', 'sms', 'credit', companyId] as const,
  students: (companyId: unknown, page: number, limit: number, name: string) =>
    ['bulk-transactions', 'sms', 'students', companyId, page, limit, name] as const,
  reports: (companyId: unknown, start: string, end: string, run: number) =>
    ['bulk-transactions', 'sms', 'reports', companyId, start, end, run] as const,
};

/** Configured only when the answer is an object whose `id` is present and not null, 0 or "". */
export function isConfigured(settings: unknown): settings is SmsSettings {
  if (typeof settings !== 'object' || settings === null || Array.isArray(settings)) return false;
  const id = (settings as SmsSettings).id;
  return id !== undefined && id !== null && id !== 0 && id !== '';
}

/** The credit as a number; missing, empty, 0 and "0" are no credit. */
export function creditAmount(credit: unknown): number {
  if (typeof credit === 'number') return Number.isFinite(credit) ? credit : 0;
  if (typeof credit === 'string' && credit.trim() !== '') {
    const value = Number(credit);
    return Number.isFinite(value) ? value : 0;
  }
  return 0;
}

export const hasCredit = (credit: unknown) => creditAmount(credit) !== 0;

/** A configuration key whose value is hidden while typed. */
export const isSecretKey = (key: string) => key.toLowerCase().includes('password');

export interface PersonalCode {
  code: string;
  description: string;
  example: string;
}

export const PERSONAL_CODES: readonly PersonalCode[] = [
  { code: '{AD_SOYAD}', description: 'Öğrenci adı soyadı', example: 'Ahmet Yılmaz' },
  { code: '{AD}', description: 'Öğrenci adı', example: 'Ahmet' },
  { code: '{SOYAD}', description: 'Öğrenci soyadı', example: 'Yılmaz' },
  { code: '{TC}', description: 'TC Kimlik No', example: '12345678901' },
  { code: '{TELEFON}', description: 'Öğrenci telefonu', example: '555 123 4567' },
  { code: '{SINIF}', description: 'Sınıf bilgisi', example: '9-A' },
  { code: '{VELI_ADI}', description: 'Veli adı soyadı', example: 'Mehmet Yılmaz' },
  { code: '{VELI_TELEFON}', description: 'Veli telefonu', example: '555 987 6543' },
  { code: '{TARIH}', description: 'Bugünün tarihi', example: '15.01.2024' },
  { code: '{SAAT}', description: 'Şu anki saat', example: '14:30' },
];

const two = (n: number) => String(n).padStart(2, '0');

/** The message as the first student would read it; missing, empty or 0 values show the examples. */
export function previewMessage(
  message: string,
  student: RecipientStudent | undefined,
  now = new Date(),
): string {
  if (!student) return message;
  const words = (student.name_lastname ?? '').trim().split(/\s+/);
  const values: Record<string, unknown> = {
    '{AD_SOYAD}': student.name_lastname,
    '{AD}': words[0],
    '{SOYAD}': words[1],
    '{TC}': student.identity,
    '{TELEFON}': student.phone,
    '{SINIF}': student.classes?.name,
    '{VELI_ADI}': student.parent_name_lastname,
    '{VELI_TELEFON}': student.parent_phone,
    '{TARIH}': `${two(now.getDate())}.${two(now.getMonth() + 1)}.${now.getFullYear()}`,
    '{SAAT}': `${two(now.getHours())}:${two(now.getMinutes())}`,
  };
  let text = message;
  for (const { code, example } of PERSONAL_CODES) {
    const value = values[code];
    const shown =
      value === undefined || value === null || value === '' || value === 0 ? example : String(value);
    text = text.split(code).join(shown);
  }
  return text;
}

/** "Tüm Alıcılar": the list's total, doubled when both students and parents receive it. */
export function allCount(totalStudents: number, type: RecipientType): number {
  return type === 'both' ? totalStudents * 2 : totalStudents;
}

export function selectedCount(
  values: Pick<SendValues, 'recipient_type' | 'student_ids' | 'parent_ids'>,
): number {
  if (values.recipient_type === 'students') return values.student_ids.length;
  if (values.recipient_type === 'parents') return values.parent_ids.length;
  return values.student_ids.length + values.parent_ids.length;
}

type Selection = Pick<SendValues, 'recipient_type' | 'student_ids' | 'parent_ids'>;
type Ids = Pick<SendValues, 'student_ids' | 'parent_ids'>;

const mirrors = (type: RecipientType) => type !== 'students';

/** Ticking or unticking one student; parents mirror the students for "parents" and "both". */
export function toggleStudent(values: Selection, id: number, ticked: boolean): Ids {
  if (ticked) {
    const add = (ids: number[]) => (ids.includes(id) ? ids : [...ids, id]);
    return {
      student_ids: add(values.student_ids),
      parent_ids: mirrors(values.recipient_type) ? add(values.parent_ids) : values.parent_ids,
    };
  }
  return {
    student_ids: values.student_ids.filter((s) => s !== id),
    parent_ids: values.parent_ids.filter((p) => p !== id),
  };
}

/** "Tümünü Seç" over the page's ids: adds the missing ones in order, or removes them all. */
export function togglePage(values: Selection, pageIds: readonly number[], ticked: boolean): Ids {
  if (ticked) {
    const students = [...values.student_ids, ...pageIds.filter((id) => !values.student_ids.includes(id))];
    return {
      student_ids: students,
      parent_ids: mirrors(values.recipient_type) ? [...students] : values.parent_ids,
    };
  }
  const onPage = new Set(pageIds);
  return {
    student_ids: values.student_ids.filter((id) => !onPage.has(id)),
    parent_ids: values.parent_ids.filter((id) => !onPage.has(id)),
  };
}

/** A new recipient type: parents empty for "students", a copy of the students otherwise. */
export function changeRecipientType(
  values: Selection,
  type: RecipientType,
): Ids & { recipient_type: RecipientType } {
  return {
    recipient_type: type,
    student_ids: values.student_ids,
    parent_ids: mirrors(type) ? [...values.student_ids] : [],
  };
}

export const pageAllSelected = (studentIds: readonly number[], pageIds: readonly number[]) =>
  pageIds.length > 0 && pageIds.every((id) => studentIds.includes(id));

/** The provider's date text: day, month and four-digit year by any non-digits, optionally hour and minute. */
export function readReportDate(text: unknown): Date | null {
  if (typeof text !== 'string') return null;
  const match = /^\D*(\d{1,2})\D+(\d{1,2})\D+(\d{4})(?:\D+(\d{1,2})\D+(\d{1,2}))?/.exec(text);
  if (!match) return null;
  const [day, month, year] = [Number(match[1]), Number(match[2]), Number(match[3])];
  const hour = match[4] === undefined ? 0 : Number(match[4]);
  const minute = match[5] === undefined ? 0 : Number(match[5]);
  if (month < 1 || month > 12 || day < 1 || hour > 23 || minute > 59) return null;
  const date = new Date(Date.UTC(year, month - 1, day, hour, minute));
  if (date.getUTCDate() !== day) return null;
  return date;
}

export function reportDateText(text: unknown, pattern = 'dd.MM.yyyy HH:mm'): string {
  const date = readReportDate(text);
  return date ? formatPattern(date, pattern) : '';
}

const numberOf = (value: unknown) => {
  const n =
    typeof value === 'number'
      ? value
      : typeof value === 'string' && value.trim() !== ''
        ? Number(value)
        : NaN;
  return Number.isFinite(n) ? n : 0;
};

export interface ReportTotals {
  packages: number;
  total: number;
  succeeded: number;
  failed: number;
  credit: string;
  refunded: string;
}

/** The statistic cards: integer sums, and the credit sums with one fraction digit. */
export function reportTotals(rows: readonly SmsReport[]): ReportTotals {
  const sum = (key: keyof SmsReport) => rows.reduce((acc, row) => acc + numberOf(row[key]), 0);
  const integer = (key: keyof SmsReport) =>
    rows.reduce((acc, row) => acc + Math.trunc(numberOf(row[key])), 0);
  return {
    packages: rows.length,
    total: integer('adet'),
    succeeded: integer('basarili'),
    failed: integer('basarisiz'),
    credit: sum('kredi').toFixed(1),
    refunded: sum('iade').toFixed(1),
  };
}

export function statusTone(status: unknown): 'success' | 'warning' | 'danger' | 'neutral' {
  if (status === 'Gönderildi') return 'success';
  if (status === 'Bekliyor') return 'warning';
  if (status === 'Başarısız') return 'danger';
  return 'neutral';
}

// Calls of the main API.

export const smsTypesQuery = () =>
  queryOptions({
    queryKey: smsKeys.types(),
    queryFn: async () => {
      const { data } = await apiClient.get<unknown>('/sms-entegration/types');
      return Array.isArray(data) ? (data as SmsIntegrationType[]) : [];
    },
  });

export const smsSettingsQuery = (companyId: unknown) =>
  queryOptions({
    queryKey: smsKeys.settings(companyId),
    queryFn: async () => {
      const { data } = await apiClient.get<unknown>('/sms-entegration/company/info', {
        params: { company_id: companyId },
      });
      return isConfigured(data) ? data : null;
    },
  });

export const smsOriginatorsQuery = (companyId: unknown) =>
  queryOptions({
    queryKey: smsKeys.originators(companyId),
    queryFn: async () => {
      const { data } = await apiClient.get<unknown>('/sms-entegration/company/originator', {
        params: { company_id: companyId },
      });
      return Array.isArray(data) ? data.map(String) : [];
    },
  });

export const smsCreditQuery = (companyId: unknown) =>
  queryOptions({
    queryKey: smsKeys.credit(companyId),
    queryFn: async () => {
      const { data } = await apiClient.get<{ credit?: unknown }>('/sms-entegration/company/credit', {
        params: { company_id: companyId },
      });
      return creditAmount(data?.credit);
    },
  });

export const recipientStudentsQuery = (companyId: unknown, page: number, limit: number, name: string) =>
  queryOptions({
    queryKey: smsKeys.students(companyId, page, limit, name),
    queryFn: async (): Promise<Page<RecipientStudent>> => {
      const params: Record<string, unknown> = { page, limit, id: companyId };
      if (name.trim() !== '') params.name = name.trim();
      const { data } = await apiClient.get<unknown>('/registration/certain/list', { params });
      return normalizePage<RecipientStudent>(data);
    },
  });

export async function saveSmsSettings(
  companyId: unknown,
  existingId: SmsSettings['id'],
  typeId: number,
  configuration: Record<string, string>,
): Promise<void> {
  const body: Record<string, unknown> = {
    sms_entegration_type_id: typeId,
    configuration,
    company_id: companyId,
  };
  if (isConfigured({ id: existingId })) body.id = existingId;
  await apiClient.post('/sms-entegration/company/info', body);
}

export async function deleteSmsSettings(companyId: unknown, id: SmsSettings['id']): Promise<void> {
  await apiClient.post('/sms-entegration/company/delete', { id, company_id: companyId });
}

export async function sendSms(companyId: unknown, values: SendValues): Promise<void> {
  const all = values.recipients === 'all';
  await apiClient.post('/sms-entegration/company/send-sms', {
    message: values.message,
    recipients: values.recipients,
    recipient_type: values.recipient_type,
    student_ids: all ? [] : values.student_ids,
    parent_ids: all ? [] : values.parent_ids,
    company_id: companyId,
  });
}

export async function fetchReports(companyId: unknown, start: string, end: string): Promise<SmsReport[]> {
  const { data } = await apiClient.get<{ reports?: unknown }>('/sms-entegration/company/reports', {
    params: { start_date: start, end_date: end, company_id: companyId },
  });
  return Array.isArray(data?.reports) ? (data.reports as SmsReport[]) : [];
}
