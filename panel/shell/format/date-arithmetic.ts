import { addUtcMonths, DAY_MS, daysInMonth } from './calendar';
import { parseDate, type DateInput } from './parse-date';
import { toCalendarDate, today } from './format-date';

/** Adds round(n) whole days of 24 hours; null for nothing. */
export function addDays(value: DateInput, days: number): Date | null {
  const date = parseDate(value);
  return date ? new Date(date.getTime() + Math.round(days) * DAY_MS) : null;
}

/** Adds round(n) calendar months; the day is kept where the target month has it, else its last day. */
export function addMonths(value: DateInput, months: number): Date | null {
  const date = parseDate(value);
  if (!date) return null;
  return addUtcMonths(date, Math.round(months));
}

/** Whole days from b to a, truncated toward zero; null when either is nothing. */
export function daysBetween(a: DateInput, b: DateInput): number | null {
  const first = parseDate(a);
  const second = parseDate(b);
  if (!first || !second) return null;
  return Math.trunc((first.getTime() - second.getTime()) / DAY_MS) || 0;
}

/** First day of the value's month (default: today), "yyyy-MM-dd". */
export function startOfMonth(value: DateInput = today()): string {
  const date = parseDate(value);
  if (!date) return '';
  return toCalendarDate(new Date(Date.UTC(date.getUTCFullYear(), date.getUTCMonth(), 1)));
}

/** Last day of the value's month (default: today), "yyyy-MM-dd". */
export function endOfMonth(value: DateInput = today()): string {
  const date = parseDate(value);
  if (!date) return '';
  const year = date.getUTCFullYear();
  const month = date.getUTCMonth();
  return toCalendarDate(new Date(Date.UTC(year, month, daysInMonth(year, month + 1))));
}

/** The previous month's first and last day relative to today. */
export function previousMonthRange(now: Date = new Date()): { start: string; end: string } {
  const lastMonth = addMonths(today(now), -1);
  return { start: startOfMonth(lastMonth), end: endOfMonth(lastMonth) };
}

/** Strictly before; false when either side is nothing. */
export function isBefore(a: DateInput, b: DateInput): boolean {
  const first = parseDate(a);
  const second = parseDate(b);
  return !!first && !!second && first.getTime() < second.getTime();
}

/** Strictly after; false when either side is nothing. */
export function isAfter(a: DateInput, b: DateInput): boolean {
  const first = parseDate(a);
  const second = parseDate(b);
  return !!first && !!second && first.getTime() > second.getTime();
}
