import { fileNameStamp, formatDateAs } from '@shell/format';
import type { ExportColumn, WorkbookDefinition } from '@shell/export';
import { sumLira } from '@modules/finance-accounts';
import type { CompletedRow, OverdueRow, PaymentMethod, PaymentRow } from './payment-calls';
import { MATURITY_METHOD_ID } from './payment-calls';

/** Money in a workbook: Turkish grouping is the reader's, the unit is written out. */
export const TL_FORMAT = '#,##0.00 "TL"';

/**
 * How many rows a bulk call changed: the answer's count when it is a number other than 0 (or such a text),
 * else the number selected.
 */
export function bulkCount(answer: unknown, key: 'deletedCount' | 'updatedCount', selected: number): number {
  const value = answer && typeof answer === 'object' ? (answer as Record<string, unknown>)[key] : undefined;
  if (typeof value === 'number' && Number.isFinite(value) && value !== 0) return value;
  if (typeof value === 'string' && value.trim() !== '' && value.trim() !== '0') {
    const parsed = Number(value);
    if (Number.isFinite(parsed)) return parsed;
  }
  return selected;
}

/** The selection's total; a missing or unreadable price counts as 0. */
export function selectionTotal(rows: readonly PaymentRow[]): number {
  return sumLira(rows.map((row) => row.price));
}

/** Online card payments cannot be ticked, deleted or moved. */
export const isOnline = (row: PaymentRow) => Boolean(row.marketplace);

/** A payment whose money may no longer move: transferred, taken online or invoiced. */
export const isLocked = (row: PaymentRow) =>
  Boolean(row.is_transfered || row.marketplace || row.invoice_number);

/** The transfer's description: what the user typed, then the payment it came from, spaces exactly as stored. */
export function transferDescription(typed: string, payment: PaymentRow): string {
  const registration = payment.registration ?? {};
  return (
    `${typed}  -  ${payment.id} nolu ödemede ${String(registration.unique_id ?? '')} ID'li ` +
    `${registration.name_lastname ?? ''} adlı öğrencinin ${formatDateAs(registration.created_at ?? '', 'date')} ` +
    'tarihine ait ödemesidir.  '
  );
}

export interface MethodAccount {
  method: PaymentMethod | undefined;
  bank: string | null;
  cash: string | null;
  maturity: string;
}

export interface MethodAccountErrors {
  method?: string;
  account?: string;
  maturity?: string;
}

/**
 * The method rules shared by the collection sheet, the edit sheet and the bulk dialog: the account the method
 * asks for, and a maturity date for its method that is today or later, unless it is the one already stored.
 */
export function methodAccountErrors(
  value: MethodAccount,
  today: string,
  messages: { method: string },
  storedMaturity?: string,
): MethodAccountErrors {
  const found: MethodAccountErrors = {};
  if (!value.method) found.method = messages.method;
  if (value.method?.is_bank && !value.bank) found.account = 'Lütfen banka seçin.';
  if (value.method?.is_cash && !value.cash) found.account = 'Lütfen kasa seçin.';
  if (value.method?.id === MATURITY_METHOD_ID) {
    if (!value.maturity) found.maturity = 'Lütfen vade tarihini belirtin.';
    else if (value.maturity < today && value.maturity !== storedMaturity)
      found.maturity = 'Lütfen vade tarihini gelecek tarih olarak belirtin.';
  }
  return found;
}

/** The accounts a body names: only the one the method asks for. */
export function accountsFor(value: MethodAccount) {
  return {
    bank_id: value.method?.is_bank ? value.bank : null,
    cash_id: value.method?.is_cash ? value.cash : null,
  };
}

/** "Hiç ödeme yapmadı": the first instalment is the late one and nothing was ever paid. */
export const neverPaid = (row: OverdueRow) => row.firtinstallmentno === '1' && row.paidamount === '0';

/** The late-days badge: above 30 solid red, above 15 solid amber, else light amber. */
export function delayTone(days: number | undefined): 'solid-red' | 'solid-amber' | 'light-amber' {
  const value = days ?? 0;
  if (value > 30) return 'solid-red';
  if (value > 15) return 'solid-amber';
  return 'light-amber';
}

const paymentColumns: ExportColumn<PaymentRow>[] = [
  { header: 'Ödeme No.', key: 'id', width: 10, align: 'right' },
  { header: 'Öğrenci', key: 'student', value: (row) => row.registration?.name_lastname ?? '' },
  { header: 'Ödeme Yöntemi', key: 'method', value: (row) => row.payment_method?.name ?? '' },
  { header: 'Ödenen Tutar', key: 'price', numFmt: TL_FORMAT, value: (row) => Number(row.price) || 0 },
  { header: 'Not', key: 'payment_note' },
  {
    header: 'Vade Tarihi',
    key: 'expiration_date',
    value: (row) => formatDateAs(row.expiration_date ?? '', 'dateTime'),
  },
  {
    header: 'Ödeme Tarihi',
    key: 'transaction_date',
    value: (row) => formatDateAs(row.transaction_date ?? '', 'dateTime'),
  },
];

export function paymentsWorkbook(rows: readonly PaymentRow[]): WorkbookDefinition {
  return { slug: 'ödemeler', sheets: [{ name: 'Ödemeler', columns: paymentColumns, rows }] };
}

const overdueColumns: ExportColumn<OverdueRow>[] = [
  { header: 'Öğrenci Adı Soyadı', key: 'name_lastname', width: 32 },
  { header: 'Veli Telefon', key: 'parent_phone', width: 18 },
  { header: 'Son Taksit Tarihi', key: 'lastpaymentdate', width: 18 },
  { header: 'Geciken Tutar (₺)', key: 'balance', width: 18, value: (row) => Number(row.balance) || 0 },
  {
    header: 'Geciken Gün',
    key: 'day_difference',
    width: 14,
    value: (row) => Number(row.day_difference) || 0,
  },
  {
    header: 'Bildirim Tipi',
    key: 'notice',
    width: 14,
    value: (row) => (row.notification_token ? 'Mobil' : 'SMS'),
  },
];

export function overdueWorkbook(rows: readonly OverdueRow[], now = new Date()): WorkbookDefinition {
  return {
    fileName: `geciken-odemeler-${fileNameStamp(now)}.xlsx`,
    sheets: [{ name: 'Geciken Ödemeler', columns: overdueColumns, rows }],
  };
}

export function completedWorkbook(rows: readonly CompletedRow[]): WorkbookDefinition {
  const columns: ExportColumn<CompletedRow>[] = [
    { header: 'Sıra', key: 'order', width: 10, align: 'right', value: (_row, index) => index + 1 },
    { header: 'Öğrenci', key: 'name_lastname', width: 30 },
    { header: 'Dönem', key: 'period', width: 20, value: (row) => row.period?.name ?? '-' },
    {
      header: 'Kayıt Ücreti',
      key: 'registration_fee',
      width: 20,
      numFmt: TL_FORMAT,
      value: (row) => Number(row.registration_fee) || 0,
    },
    {
      header: 'Toplam Ödenen',
      key: 'total_paid',
      width: 20,
      numFmt: TL_FORMAT,
      value: (row) => Number(row.total_paid) || 0,
    },
    { header: 'Ödeme Sayısı', key: 'payment_count', width: 15, align: 'center' },
    {
      header: 'Son Ödeme Tarihi',
      key: 'last_payment_date',
      width: 20,
      value: (row) => (row.last_payment_date ? formatDateAs(row.last_payment_date, 'date') : '-'),
    },
  ];
  return { slug: 'odemesi_bitenler', sheets: [{ name: 'Ödemesi Tamamlananlar', columns, rows }] };
}
