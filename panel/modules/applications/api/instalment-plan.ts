import { today as localToday } from '@shell/format';
import { dateText, type DefiniteMode, type DefiniteValues } from './definite-registration';

/** The payment terms of a definite registration, as the main API reads them to build its plan. */
export interface PlanTerms {
  /** The fee in whole kuruş. */
  feeKurus: number;
  /** 1 and up. */
  instalments: number;
  /** Day of the month an instalment falls due, 1 to 29. */
  dueDay: number;
  /** Months between two instalments, 1 to 6. */
  intervalMonths: number;
  /** `yyyy-MM-dd` of the first instalment, or null to derive it from the registration date. */
  firstDue: string | null;
  /** `yyyy-MM-dd`. */
  registrationDate: string;
}

export interface PlannedInstalment {
  /** From 1. */
  number: number;
  amountKurus: number;
  /** `yyyy-MM-dd`. */
  due: string;
}

interface Day {
  year: number;
  month: number; // 1-12
  day: number;
}

const isLeap = (year: number) => (year % 4 === 0 && year % 100 !== 0) || year % 400 === 0;

export function daysInMonth(year: number, month: number): number {
  if (month === 2 && isLeap(year)) return 29;
  return [31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31][month - 1]!;
}

/** A real calendar day from `yyyy-MM-dd` (or the date part of a date-time text); else null. */
function readDay(text: string): Day | null {
  const match = /^(\d{4})-(\d{2})-(\d{2})(?:[T ]|$)/.exec(text);
  if (!match) return null;
  const [year, month, day] = [Number(match[1]), Number(match[2]), Number(match[3])];
  if (year < 1900 || month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month)) return null;
  return { year, month, day };
}

const pad = (value: number, width: number) => String(value).padStart(width, '0');
const dayText = (d: Day) => `${pad(d.year, 4)}-${pad(d.month, 2)}-${pad(d.day, 2)}`;
const before = (a: Day, b: Day) =>
  a.year !== b.year ? a.year < b.year : a.month !== b.month ? a.month < b.month : a.day < b.day;

/** `months` after the start's month, on `day` clamped to that month's length. */
function monthLater(start: Day, months: number, day: number): Day {
  const index = start.year * 12 + (start.month - 1) + months;
  const year = Math.floor(index / 12);
  const month = (index % 12) + 1;
  return { year, month, day: Math.min(day, daysInMonth(year, month)) };
}

/**
 * The instalments the main API stores for these terms: equal whole-kuruş parts with the remainder on the
 * last; the first on `firstDue`, or on the due day of the registration month (the next month when that day
 * has passed); each later one `intervalMonths` after the first's month, on the due day clamped to the month.
 */
export function makePlan(terms: PlanTerms): PlannedInstalment[] {
  const count = Math.max(Math.trunc(terms.instalments), 1);
  const base = Math.trunc(terms.feeKurus / count);
  const registered = readDay(terms.registrationDate);
  let first = terms.firstDue === null ? null : readDay(terms.firstDue);
  if (!first) {
    if (!registered) return [];
    first = monthLater(registered, 0, terms.dueDay);
    if (before(first, registered)) first = monthLater(registered, 1, terms.dueDay);
  }
  const rows: PlannedInstalment[] = [];
  for (let i = 0; i < count; i += 1) {
    rows.push({
      number: i + 1,
      amountKurus: i + 1 === count ? terms.feeKurus - base * (count - 1) : base,
      due: dayText(i === 0 ? first : monthLater(first, i * terms.intervalMonths, terms.dueDay)),
    });
  }
  return rows;
}

/** The lira amount as whole kuruş, or null when it is not a non-negative amount with at most two decimals. */
export function kurusOf(value: unknown): number | null {
  const number = typeof value === 'number' ? value : typeof value === 'string' ? Number(value) : NaN;
  if (typeof value === 'string' && value.trim() === '') return null;
  if (!Number.isFinite(number) || number < 0) return null;
  const kurus = Math.round(number * 100);
  return Math.abs(kurus - number * 100) < 1e-6 ? kurus : null;
}

export interface PlanContext {
  mode: DefiniteMode;
  /** The record the dialog was opened with (its stored registration date counts when none is typed). */
  seed: Record<string, unknown>;
  /** The instalment options of the institution (`/paymentinstallment/list`). */
  options: readonly { id: number; number_of_installments?: number | string | null }[];
  /** Today as `yyyy-MM-dd` (the local clock). */
  today?: string;
}

/**
 * The terms the form's values will send, or null while one is missing or out of range (the services would
 * refuse the registration then, and store no plan).
 */
export function termsOf(values: DefiniteValues, context: PlanContext): PlanTerms | null {
  const feeKurus = kurusOf(values.registration_fee);
  const option = context.options.find((row) => row.id === values.payment_installment);
  const dueDay = /^\d{1,2}$/.test(values.monthly_date) ? Number(values.monthly_date) : NaN;
  const interval = Number(values.installment_maturity_range);
  if (feeKurus === null || !option || !(dueDay >= 1 && dueDay <= 29) || !(interval >= 1 && interval <= 6))
    return null;
  const typedFirst = values.first_installment_date.trim();
  if (typedFirst !== '' && !readDay(typedFirst)) return null;
  const count = Number(option.number_of_installments);
  // The registration date: the one typed (or kept) in "Kayıt Tarihi", else the stored one when the record
  // already exists, else today.
  const kept =
    context.mode === 'convert' || context.mode === 'update' ? dateText(context.seed.registration_date) : '';
  const registrationDate =
    (readDay(values.created_at.trim()) ? values.created_at.trim().slice(0, 10) : '') ||
    kept ||
    context.today ||
    localToday();
  return {
    feeKurus,
    instalments: Number.isFinite(count) && count >= 1 ? Math.trunc(count) : 1,
    dueDay,
    intervalMonths: interval,
    firstDue: typedFirst === '' ? null : typedFirst.slice(0, 10),
    registrationDate,
  };
}
