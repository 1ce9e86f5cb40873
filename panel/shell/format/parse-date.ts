import { daysInMonth } from './calendar';

/** Anything a date may arrive as: nothing, a date object, milliseconds since 1970-01-01T00:00Z, or a text. */
export type DateInput = Date | number | string | null | undefined;

const CALENDAR_DATE = /^(\d{4})-(\d{2})-(\d{2})$/;
const DATE_TIME =
  /^(\d{4})-(\d{2})-(\d{2})[T ](\d{2}):(\d{2})(?::(\d{2})(?:[.,](\d{1,9}))?)? ?([Zz]|[+-]\d{2}(?::?\d{2})?)?$/;

function validParts(year: number, month: number, day: number, hour = 0, minute = 0, second = 0): boolean {
  return (
    month >= 1 &&
    month <= 12 &&
    day >= 1 &&
    day <= daysInMonth(year, month) &&
    hour <= 23 &&
    minute <= 59 &&
    second <= 59
  );
}

/** Offset text ("Z", "+03", "+0300", "-03:30") in minutes east of UTC. */
function offsetMinutes(text: string | undefined): number {
  if (!text || text === 'Z' || text === 'z') return 0;
  const sign = text.startsWith('-') ? -1 : 1;
  const digits = text.slice(1).replace(':', '');
  return sign * (Number(digits.slice(0, 2)) * 60 + Number(digits.slice(2, 4) || '0'));
}

function utc(
  year: number,
  month: number,
  day: number,
  hour: number,
  minute: number,
  second: number,
  ms: number,
) {
  const date = new Date(0);
  // setUTCFullYear keeps years below 100 as they are (Date.UTC would move them to 19xx).
  date.setUTCFullYear(year, month - 1, day);
  date.setUTCHours(hour, minute, second, ms);
  return date;
}

function parseText(input: string): Date | null {
  const text = input.trim();
  if (text === '') return null;

  const calendar = CALENDAR_DATE.exec(text);
  if (calendar) {
    const [year, month, day] = calendar.slice(1, 4).map(Number);
    return validParts(year, month, day) ? utc(year, month, day, 0, 0, 0, 0) : null;
  }

  const dateTime = DATE_TIME.exec(text);
  if (dateTime) {
    const [year, month, day, hour, minute] = dateTime.slice(1, 6).map(Number);
    const second = Number(dateTime[6] ?? '0');
    if (!validParts(year, month, day, hour, minute, second)) return null;
    const ms = Number((dateTime[7] ?? '').slice(0, 3).padEnd(3, '0'));
    const local = utc(year, month, day, hour, minute, second, ms);
    return new Date(local.getTime() - offsetMinutes(dateTime[8]) * 60000);
  }

  const general = new Date(text);
  return Number.isNaN(general.getTime()) ? null : general;
}

/**
 * Reads a date value as an instant. A text without an offset is wall-clock time read as UTC,
 * so a value shows the same in every time zone. Returns null for nothing and for invalid values.
 */
export function parseDate(value: DateInput | unknown): Date | null {
  if (value === null || value === undefined) return null;
  if (value instanceof Date) return Number.isNaN(value.getTime()) ? null : new Date(value.getTime());
  if (typeof value === 'number') {
    const date = new Date(value);
    return Number.isNaN(date.getTime()) ? null : date;
  }
  if (typeof value === 'string') return parseText(value);
  return null;
}
