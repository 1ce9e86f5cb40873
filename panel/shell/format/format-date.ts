import { parseDate, type DateInput } from './parse-date';
import { fromNow } from './relative-time';

const MONTHS = [
  'Ocak',
  'Şubat',
  'Mart',
  'Nisan',
  'Mayıs',
  'Haziran',
  'Temmuz',
  'Ağustos',
  'Eylül',
  'Ekim',
  'Kasım',
  'Aralık',
];

export const DATE_FORMATS = {
  date: 'dd.MM.yyyy',
  dateTime: 'dd.MM.yyyy HH:mm',
  dateLong: 'dd MMMM yyyy',
  dateTimeLong: 'dd MMMM yyyy - HH:mm',
  dateTimeLongComma: 'dd MMMM yyyy, HH:mm',
  time: 'HH:mm',
  timeSeconds: 'HH:mm:ss',
  dateSlash: 'dd/MM/yyyy',
  dateDash: 'dd-MM-yyyy',
  dayMonth: 'dd.MM',
  monthYear: 'MM.yyyy',
} as const;

export type DateFormatName = keyof typeof DATE_FORMATS;

const pad = (value: number, length = 2) => String(value).padStart(length, '0');

/** Writes the date's UTC fields by a pattern of dd, MM, MMMM, yyyy, HH, mm, ss; text in single quotes is literal. */
export function formatPattern(date: Date, pattern: string): string {
  return pattern.replace(/'([^']*)'|MMMM|yyyy|dd|MM|HH|mm|ss/g, (token, literal: string | undefined) => {
    if (literal !== undefined) return literal;
    switch (token) {
      case 'MMMM':
        return MONTHS[date.getUTCMonth()];
      case 'yyyy':
        return pad(date.getUTCFullYear(), 4);
      case 'dd':
        return pad(date.getUTCDate());
      case 'MM':
        return pad(date.getUTCMonth() + 1);
      case 'HH':
        return pad(date.getUTCHours());
      case 'mm':
        return pad(date.getUTCMinutes());
      default:
        return pad(date.getUTCSeconds());
    }
  });
}

/** Formats a date value by a named format or as relative time; the empty text for nothing. */
export function formatDateAs(value: DateInput, name: DateFormatName | 'fromNow', base?: DateInput): string {
  const date = parseDate(value);
  if (!date) return '';
  return name === 'fromNow' ? fromNow(date, base) : formatPattern(date, DATE_FORMATS[name]);
}

const named = (name: DateFormatName) => (value: DateInput) => formatDateAs(value, name);

export const formatDate = named('date');
export const formatDateTime = named('dateTime');
export const formatDateLong = named('dateLong');
export const formatDateTimeLong = named('dateTimeLong');
export const formatDateTimeLongComma = named('dateTimeLongComma');
export const formatTime = named('time');
export const formatTimeSeconds = named('timeSeconds');
export const formatDateSlash = named('dateSlash');
export const formatDateDash = named('dateDash');
export const formatDayMonth = named('dayMonth');
export const formatMonthYear = named('monthYear');

const machine = (pattern: string) => (value: DateInput) => {
  const date = parseDate(value);
  return date ? formatPattern(date, pattern) : '';
};

/** "yyyy-MM-dd" */
export const toCalendarDate = machine('yyyy-MM-dd');
/** The value of a date-time input: "yyyy-MM-dd'T'HH:mm". */
export const toDateTimeInputValue = machine("yyyy-MM-dd'T'HH:mm");
/** "yyyy-MM-dd'T'HH:mm:ss'Z'" */
export const toUtcInstant = machine("yyyy-MM-dd'T'HH:mm:ss'Z'");
/** The services' date-time text: "yyyy-MM-dd HH:mm:ss". */
export const toServiceDateTime = machine('yyyy-MM-dd HH:mm:ss');

/** A stamp for file names, "ddMMyyyy_HHmmss" (default: now). */
export function fileNameStamp(value: DateInput = Date.now()): string {
  const date = parseDate(value);
  return date ? formatPattern(date, 'ddMMyyyy_HHmmss') : '';
}

/** Today on the local clock, "yyyy-MM-dd". */
export function today(now: Date = new Date()): string {
  return `${pad(now.getFullYear(), 4)}-${pad(now.getMonth() + 1)}-${pad(now.getDate())}`;
}

/** The current local time, "HH:mm". */
export function nowTime(now: Date = new Date()): string {
  return `${pad(now.getHours())}:${pad(now.getMinutes())}`;
}
