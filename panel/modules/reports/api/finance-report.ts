import { apiClient } from '@shell/api';
import type { ExportColumn, WorkbookDefinition } from '@shell/export';
import { formatDateAs } from '@shell/format';
import { toKurus } from '@modules/finance-accounts';

export const FINANCE_REPORT_NAMESPACE = 'finance-report';
const AMOUNT = '#,##0.00';

export interface GeneralRow {
  id?: number;
  name_lastname?: string;
  registration_fee?: number | string | null;
  payments?: readonly ({ price?: number | string | null } | null)[];
}

export interface DatedPayment {
  id?: number;
  registration_info?: { name_lastname?: string } | null;
  class_info?: { name?: string } | null;
  branch_info?: { name?: string } | null;
  transaction_date?: string;
  price?: number | string;
  payment_note?: string;
}

export interface ClassBranchRow {
  class_name?: string;
  branch_name?: string;
  student_count?: number;
  total_amount?: number | string;
  total_collected?: number | string;
  total_remaining?: number | string;
  collection_rate?: number;
}

export interface DebtorRow {
  id?: number;
  student_name?: string;
  identity_number?: string;
  class_name?: string;
  branch_name?: string;
  total_fee?: number | string;
  total_paid?: number | string;
  remaining_debt?: number | string;
}

export interface MonthRow {
  month_name?: string;
  payment_count?: number;
  total_amount?: number | string;
}

export interface PaymentTypeRow {
  payment_type?: string;
  payment_count?: number;
  total_amount?: number | string;
  percentage?: number;
}

export interface Summarised<R> {
  results: R[];
  summary: Record<string, number | string> | null;
}

/** An answer that is not an object with `results` counts as no rows and no summary. */
export function summarised<R>(body: unknown): Summarised<R> {
  if (body === null || typeof body !== 'object' || !Array.isArray((body as { results?: unknown }).results))
    return { results: [], summary: null };
  const summary = (body as { summary?: unknown }).summary;
  return {
    results: (body as { results: R[] }).results,
    summary: summary && typeof summary === 'object' ? (summary as Record<string, number | string>) : null,
  };
}

/** "%" and one decimal with a point ("%80.0"); "%0" when missing. */
export function percentText(value: unknown): string {
  const number = typeof value === 'number' ? value : typeof value === 'string' ? Number(value) : NaN;
  if (value === null || value === undefined || value === '' || !Number.isFinite(number)) return '%0';
  return `%${number.toFixed(1)}`;
}

/** The tone of a rate, from its unrounded value: 79.96 is shown as 80.0 yet is a warning. */
export function rateTone(value: unknown): 'success' | 'warning' | 'danger' {
  const number = Number(value ?? 0);
  if (number >= 80) return 'success';
  if (number >= 50) return 'warning';
  return 'danger';
}

/** The number of instalment columns: the longest list of payments, and never fewer than 24. */
export function instalmentColumns(rows: readonly GeneralRow[]): number {
  return rows.reduce((most, row) => Math.max(most, row.payments?.length ?? 0), 24);
}

/** KALAN: the fee less every payment of the row (a missing price counts 0); null when the fee is missing. */
export function remainingOf(row: GeneralRow): number | null {
  if (row.registration_fee === null || row.registration_fee === undefined || row.registration_fee === '')
    return null;
  const paid = (row.payments ?? []).reduce((sum, payment) => sum + toKurus(payment?.price ?? 0), 0);
  return (toKurus(row.registration_fee) - paid) / 100;
}

export const sumOf = (values: readonly unknown[]) =>
  values.reduce<number>((sum, value) => sum + toKurus(value ?? 0), 0) / 100;

const amountColumn = <T>(header: string, key: string, width: number, value: (row: T) => unknown) =>
  ({ header, key, width, numFmt: AMOUNT, align: 'right', value }) satisfies ExportColumn<T>;

/** The general grid's workbook; the summary row's KALAN is the sum of the rows' KALAN. */
export function generalWorkbook(rows: readonly GeneralRow[]): WorkbookDefinition {
  const count = instalmentColumns(rows);
  const columns: ExportColumn<GeneralRow>[] = [
    { header: '', key: 'no', width: 10, align: 'right', value: (_row, index) => index + 1 },
    { header: 'Adı Soyadı', key: 'name', width: 32, value: (row) => row.name_lastname ?? '' },
    ...Array.from({ length: count }, (_, k) =>
      amountColumn<GeneralRow>(`${k + 1}.TAKSİT`, `p${k + 1}`, 24, (row) => {
        const price = row.payments?.[k]?.price;
        return price === undefined || price === null || price === '' ? null : toKurus(price) / 100;
      }),
    ),
    amountColumn<GeneralRow>('TOPLAM', 'total', 60, (row) =>
      row.registration_fee === null || row.registration_fee === undefined
        ? null
        : toKurus(row.registration_fee) / 100,
    ),
    amountColumn<GeneralRow>('KALAN', 'remaining', 60, remainingOf),
  ];
  return {
    slug: 'finans_raporları',
    sheets: [
      {
        name: 'Finans Raporu',
        columns,
        rows,
        summaryRows: [
          {
            total: sumOf(rows.map((row) => row.registration_fee)),
            remaining: sumOf(rows.map((row) => remainingOf(row))),
          },
        ],
      },
    ],
  };
}

export function datedWorkbook(rows: readonly DatedPayment[]): WorkbookDefinition {
  return {
    slug: 'odeme_raporu',
    sheets: [
      {
        name: 'Ödeme Raporu',
        columns: [
          { header: 'No', key: 'no', width: 10, value: (_row: DatedPayment, index: number) => index + 1 },
          {
            header: 'Adı Soyadı',
            key: 'name',
            width: 32,
            value: (row: DatedPayment) => row.registration_info?.name_lastname ?? '',
          },
          {
            header: 'Sınıf',
            key: 'class',
            width: 15,
            value: (row: DatedPayment) => row.class_info?.name ?? '',
          },
          {
            header: 'Şube',
            key: 'branch',
            width: 20,
            value: (row: DatedPayment) => row.branch_info?.name ?? '',
          },
          {
            header: 'Ödeme Tarihi',
            key: 'date',
            width: 15,
            value: (row: DatedPayment) => formatDateAs(row.transaction_date ?? '', 'date'),
          },
          amountColumn<DatedPayment>('Ödeme Tutarı', 'price', 15, (row) => toKurus(row.price) / 100),
          {
            header: 'Ödeme Notu',
            key: 'note',
            width: 30,
            value: (row: DatedPayment) => row.payment_note ?? '',
          },
        ],
        rows,
        summaryRows: [{ name: 'TOPLAM', price: sumOf(rows.map((row) => row.price)) }],
      },
    ],
  };
}

const dash = (value: unknown) => (value === null || value === undefined || value === '' ? '-' : value);

export function classBranchWorkbook(rows: readonly ClassBranchRow[]): WorkbookDefinition {
  return {
    slug: 'sinif_sube_ozeti',
    sheets: [
      {
        name: 'Sınıf Şube Özeti',
        columns: [
          { header: 'No', key: 'no', width: 8, value: (_row: ClassBranchRow, index: number) => index + 1 },
          { header: 'Sınıf', key: 'class', width: 20, value: (row: ClassBranchRow) => dash(row.class_name) },
          { header: 'Şube', key: 'branch', width: 20, value: (row: ClassBranchRow) => dash(row.branch_name) },
          {
            header: 'Öğrenci Sayısı',
            key: 'count',
            width: 15,
            value: (row: ClassBranchRow) => row.student_count ?? 0,
          },
          amountColumn<ClassBranchRow>(
            'Toplam Tutar',
            'amount',
            18,
            (row) => toKurus(row.total_amount) / 100,
          ),
          amountColumn<ClassBranchRow>(
            'Tahsil Edilen',
            'collected',
            18,
            (row) => toKurus(row.total_collected) / 100,
          ),
          amountColumn<ClassBranchRow>(
            'Kalan Borç',
            'remaining',
            18,
            (row) => toKurus(row.total_remaining) / 100,
          ),
          {
            header: 'Tahsilat Oranı',
            key: 'rate',
            width: 15,
            value: (row: ClassBranchRow) => percentText(row.collection_rate),
          },
        ],
        rows,
      },
    ],
  };
}

export function debtorsWorkbook(rows: readonly DebtorRow[]): WorkbookDefinition {
  return {
    slug: 'borclu_ogrenciler',
    sheets: [
      {
        name: 'Borçlu Öğrenciler',
        columns: [
          { header: 'No', key: 'no', width: 8, value: (_row: DebtorRow, index: number) => index + 1 },
          { header: 'Öğrenci', key: 'name', width: 25, value: (row: DebtorRow) => dash(row.student_name) },
          {
            header: 'TC Kimlik',
            key: 'identity',
            width: 15,
            value: (row: DebtorRow) => dash(row.identity_number),
          },
          { header: 'Sınıf', key: 'class', width: 15, value: (row: DebtorRow) => dash(row.class_name) },
          { header: 'Şube', key: 'branch', width: 15, value: (row: DebtorRow) => dash(row.branch_name) },
          amountColumn<DebtorRow>('Toplam Tutar', 'fee', 18, (row) => toKurus(row.total_fee) / 100),
          amountColumn<DebtorRow>('Ödenen', 'paid', 18, (row) => toKurus(row.total_paid) / 100),
          amountColumn<DebtorRow>('Kalan Borç', 'remaining', 18, (row) => toKurus(row.remaining_debt) / 100),
        ],
        rows,
      },
    ],
  };
}

export function monthlyWorkbook(rows: readonly MonthRow[]): WorkbookDefinition {
  return {
    slug: 'aylik_tahsilat',
    sheets: [
      {
        name: 'Aylık Tahsilat',
        columns: [
          { header: 'Ay', key: 'month', width: 15, value: (row: MonthRow) => row.month_name ?? '' },
          {
            header: 'Ödeme Sayısı',
            key: 'count',
            width: 15,
            value: (row: MonthRow) => row.payment_count ?? 0,
          },
          amountColumn<MonthRow>('Toplam Tahsilat', 'amount', 20, (row) => toKurus(row.total_amount) / 100),
        ],
        rows,
      },
    ],
  };
}

export function paymentTypesWorkbook(rows: readonly PaymentTypeRow[]): WorkbookDefinition {
  return {
    slug: 'odeme_tipleri',
    sheets: [
      {
        name: 'Ödeme Tipleri',
        columns: [
          {
            header: 'Ödeme Tipi',
            key: 'type',
            width: 20,
            value: (row: PaymentTypeRow) => row.payment_type || 'Belirtilmemiş',
          },
          {
            header: 'Ödeme Sayısı',
            key: 'count',
            width: 15,
            value: (row: PaymentTypeRow) => row.payment_count ?? 0,
          },
          amountColumn<PaymentTypeRow>(
            'Toplam Tutar',
            'amount',
            20,
            (row) => toKurus(row.total_amount) / 100,
          ),
          {
            header: 'Yüzde',
            key: 'percent',
            width: 12,
            value: (row: PaymentTypeRow) => percentText(row.percentage),
          },
        ],
        rows,
      },
    ],
  };
}

// Each page reads the whole journal of payments, so pages are large.
const GENERAL_PAGE = 5000;

/** Every student of the general grid: page after page until a short one, so none is left out. */
export async function fetchGeneralReport(companyId: unknown, period: number | '', signal?: AbortSignal) {
  const rows: GeneralRow[] = [];
  for (let page = 1; ; page += 1) {
    const body = (
      await apiClient.get<unknown>('/report/finance/list', {
        params: { company_id: companyId, page, limit: GENERAL_PAGE, periods: period === '' ? '' : period },
        signal,
      })
    ).data;
    const chunk = Array.isArray(body) ? (body as GeneralRow[]) : [];
    rows.push(...chunk);
    if (chunk.length < GENERAL_PAGE) return rows;
  }
}

export async function fetchReport(path: string, params: Record<string, unknown>, signal?: AbortSignal) {
  return (await apiClient.get<unknown>(path, { params, signal })).data;
}
