import type { WorkBook, WorkSheet } from '@e965/xlsx';
import { loadOnce } from '@shell/export';

export const PASSWORD_MESSAGE = 'Parola korumalı dosyalar okunamaz.';
export const UNREADABLE_MESSAGE = 'Dosya okunamadı. Dosyanın bozuk olmadığından emin olun.';

export interface ReadOptions {
  dateFormat: string;
  parseRaw: boolean;
}

const loadReader = loadOnce(() => import('@e965/xlsx'));

/** A workbook by its signature: ZIP (.xlsx) or compound document (.xls); anything else is text. */
export function isWorkbookBytes(bytes: Uint8Array): boolean {
  const [a, b, c, d] = bytes;
  return (
    (a === 0x50 && b === 0x4b && c === 0x03 && d === 0x04) ||
    (a === 0xd0 && b === 0xcf && c === 0x11 && d === 0xe0)
  );
}

/** Text by its byte-order mark, else strict UTF-8, else Windows-1254 (Turkish). */
export function decodeText(bytes: Uint8Array): string {
  if (bytes[0] === 0xff && bytes[1] === 0xfe) return new TextDecoder('utf-16le').decode(bytes.subarray(2));
  if (bytes[0] === 0xfe && bytes[1] === 0xff) return new TextDecoder('utf-16be').decode(bytes.subarray(2));
  try {
    return new TextDecoder('utf-8', { fatal: true }).decode(bytes);
  } catch {
    return new TextDecoder('windows-1254').decode(bytes);
  }
}

/** The message a reading failure shows. */
export function readFailureMessage(error: unknown): string {
  const message = error instanceof Error ? error.message : String(error ?? '');
  return /password/i.test(message) ? PASSWORD_MESSAGE : UNREADABLE_MESSAGE;
}

/** Reads a chosen file's bytes into a workbook; rejects with the message to show. */
export async function readWorkbook(bytes: Uint8Array, options: ReadOptions): Promise<WorkBook> {
  try {
    const XLSX = await loadReader();
    const common = {
      cellDates: true,
      dateNF: options.dateFormat,
      raw: options.parseRaw,
      UTC: true,
      dense: false,
    };
    const workbook = isWorkbookBytes(bytes)
      ? XLSX.read(bytes, { ...common, type: 'array' })
      : XLSX.read(decodeText(bytes), { ...common, type: 'string' });
    if (workbook.SheetNames.length === 0) throw new Error('no sheets');
    return workbook;
  } catch (error) {
    throw new Error(readFailureMessage(error));
  }
}

const two = (n: number) => String(n).padStart(2, '0');

/** The display text of a date cell, from its UTC fields. */
export function dateText(value: Date, dateFormat: string): string {
  const date = new Date(Math.round(value.getTime() / 1000) * 1000);
  const seconds = date.getUTCSeconds();
  const time = `${two(date.getUTCHours())}:${two(date.getUTCMinutes())}${seconds ? `:${two(seconds)}` : ''}`;
  if (date.getUTCFullYear() < 1900) return time;
  const day = dateFormat
    .replace(/yyyy/i, String(date.getUTCFullYear()).padStart(4, '0'))
    .replace(/mm/i, two(date.getUTCMonth() + 1))
    .replace(/dd/i, two(date.getUTCDate()));
  const midnight = date.getUTCHours() === 0 && date.getUTCMinutes() === 0 && seconds === 0;
  return midnight ? day : `${day} ${time}`;
}

interface RawCell {
  t?: string;
  v?: unknown;
  w?: string;
  z?: unknown;
}

function cellText(cell: RawCell | undefined, dateFormat: string): string {
  if (!cell || cell.v === undefined || cell.v === null) return cell?.w ?? '';
  if (cell.v instanceof Date) return dateText(cell.v, dateFormat);
  if (cell.t === 'n' && (cell.z === undefined || cell.z === 'General')) return String(cell.v);
  if (cell.t === 'b') return cell.v ? 'true' : 'false';
  return cell.w ?? String(cell.v);
}

interface Range {
  s: { r: number; c: number };
  e: { r: number; c: number };
}

function decodeRange(ref: string): Range | null {
  const parts = ref.split(':');
  const decode = (cell: string) => {
    const match = /^\$?([A-Z]+)\$?(\d+)$/.exec(cell.toUpperCase());
    if (!match) return null;
    let c = 0;
    for (const ch of match[1]!) c = c * 26 + (ch.charCodeAt(0) - 64);
    return { r: Number(match[2]) - 1, c: c - 1 };
  };
  const s = decode(parts[0]!);
  const e = decode(parts[1] ?? parts[0]!);
  return s && e ? { s, e } : null;
}

/** Rows of the used range after its first one: what a record limit is checked against. */
export function rowsAfterFirst(sheet: WorkSheet): number {
  const range = sheet['!ref'] ? decodeRange(sheet['!ref']) : null;
  return range ? range.e.r - range.s.r : 0;
}

export function columnName(index: number): string {
  let name = '';
  for (let n = index + 1; n > 0; n = Math.floor((n - 1) / 26))
    name = String.fromCharCode(65 + ((n - 1) % 26)) + name;
  return name;
}

/** A sheet as rows of display texts; wholly blank rows are dropped. */
export function sheetRows(sheet: WorkSheet, dateFormat: string): string[][] {
  const range = sheet['!ref'] ? decodeRange(sheet['!ref']) : null;
  if (!range) return [];
  const rows: string[][] = [];
  for (let r = range.s.r; r <= range.e.r; r += 1) {
    const row: string[] = [];
    for (let c = range.s.c; c <= range.e.c; c += 1) {
      row.push(cellText(sheet[`${columnName(c)}${r + 1}`] as RawCell | undefined, dateFormat));
    }
    while (row.length > 0 && row[row.length - 1] === '') row.pop();
    if (row.some((text) => text.trim() !== '')) rows.push(row);
  }
  return rows;
}
