import { toKurus } from '@modules/finance-accounts';

export interface ReportEntry {
  type?: string;
  description?: string;
  method?: string;
  price?: number | string;
  transaction_date?: string | null;
  expiration_date?: string | null;
}

export interface AccountFigures {
  income?: number | string;
  expense?: number | string;
  balance?: number | string;
}

export interface CashReportRow {
  unique_id: string;
  name: string;
  cash_infos?: AccountFigures[];
}

export interface BankReportRow {
  unique_id: string;
  account_name: string;
  bank_infos?: AccountFigures[];
}

export interface EndOfDayReport {
  incomeReport?: ReportEntry[];
  expenseReport?: ReportEntry[];
  cashesReport?: CashReportRow[];
  banksReport?: BankReportRow[];
  totalIncome?: number | string;
  totalExpense?: number | string;
  totalCashBalance?: number | string | null;
  totalBankBalance?: number | string | null;
}

const present = (value: unknown) => value !== null && value !== undefined && value !== '';

/** The registers' and accounts' closing balances added: an absent side counts 0, both absent is no total. */
export function grandTotal(report: EndOfDayReport): number | null {
  const { totalCashBalance: cash, totalBankBalance: bank } = report;
  if (!present(cash) && !present(bank)) return null;
  return (toKurus(cash) + toKurus(bank)) / 100;
}

/** The report of an answer: its first element, or none for an empty array. */
export function reportOf(body: unknown): EndOfDayReport | null {
  return Array.isArray(body) && body.length > 0 ? (body[0] as EndOfDayReport) : null;
}

/** The end date may not come before the start date (both "yyyy-MM-dd"). */
export function rangeError(start: string, end: string): string | null {
  return start && end && end < start ? 'Başlangıç tarihi, bitiş tarihinden büyük olamaz' : null;
}
