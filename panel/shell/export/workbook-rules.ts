/** Turns any name into one a spreadsheet accepts for a sheet. */
export function cleanSheetName(name: string | null | undefined): string {
  let cleaned = String(name ?? '')
    .replace(/[\\/?*[\]:]/g, ' ')
    .replace(/\s+/g, ' ')
    .trim()
    .replace(/^'+|'+$/g, '');
  cleaned = cleaned.slice(0, 31).trim();
  return cleaned === '' ? 'Sayfa1' : cleaned;
}

export const MAX_CELL_TEXT = 32767;
// eslint-disable-next-line no-control-regex
const FORBIDDEN = /[\u0000-\u0008\u000B\u000C\u000E-\u001F\uFFFE\uFFFF]/g;

export const DATE_FORMAT = 'dd.mm.yyyy';
export const DATE_TIME_FORMAT = 'dd.mm.yyyy hh:mm';

export type CellValue = string | number | boolean | Date | null;

export interface WrittenCell {
  value: CellValue;
  numFmt?: string;
}

/**
 * What a cell holds. Dates keep the wall-clock time the user sees: the writer stores a date's UTC fields,
 * so the local fields are moved there.
 */
export function cellValue(value: unknown, numFmt?: string): WrittenCell {
  if (value === null || value === undefined) return { value: null };
  if (value instanceof Date) {
    if (Number.isNaN(value.getTime())) return { value: null };
    const midnight =
      value.getHours() === 0 &&
      value.getMinutes() === 0 &&
      value.getSeconds() === 0 &&
      value.getMilliseconds() === 0;
    const local = new Date(
      Date.UTC(
        value.getFullYear(),
        value.getMonth(),
        value.getDate(),
        value.getHours(),
        value.getMinutes(),
        value.getSeconds(),
        value.getMilliseconds(),
      ),
    );
    return { value: local, numFmt: numFmt ?? (midnight ? DATE_FORMAT : DATE_TIME_FORMAT) };
  }
  if (typeof value === 'number') return Number.isFinite(value) ? { value, numFmt } : { value: null };
  if (typeof value === 'boolean') return { value };
  const text = String(value).replace(FORBIDDEN, '').slice(0, MAX_CELL_TEXT);
  return { value: text };
}
