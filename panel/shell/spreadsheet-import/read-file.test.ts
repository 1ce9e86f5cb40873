// @vitest-environment node
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import * as XLSX from '@e965/xlsx';
import {
  PASSWORD_MESSAGE,
  UNREADABLE_MESSAGE,
  dateText,
  readWorkbook,
  rowsAfterFirst,
  sheetRows,
} from './read-file';

const fixture = (name: string) => new Uint8Array(readFileSync(join(__dirname, '../../e2e/fixtures', name)));
const options = { dateFormat: 'yyyy-mm-dd', parseRaw: true };
const read = async (name: string) => {
  const workbook = await readWorkbook(fixture(name), options);
  return { workbook, rows: sheetRows(workbook.Sheets[workbook.SheetNames[0]!]!, options.dateFormat) };
};

describe('readWorkbook with real files', () => {
  it('reads an .xlsx written by openpyxl: sheets, dates, numbers, Turkish text, blank rows dropped', async () => {
    const { workbook, rows } = await read('registrations.xlsx');
    expect(workbook.SheetNames).toEqual(['Öğrenciler', 'Notlar']);
    expect(rows).toHaveLength(3);
    expect(rows[1]!.slice(0, 3)).toEqual(['10000000146', 'Ayşe Işık', '2005-10-10']);
    expect(rows[2]![2]).toBe('2005-10-10 14:30:05');
    expect(rows[1]![13]).toBe('25000');
  });

  it.each(['turkish-1254.csv', 'turkish-utf8.csv', 'turkish-utf8-bom.csv', 'turkish-utf16le.csv'])(
    'reads %s with its Turkish letters',
    async (name) => {
      const { rows } = await read(name);
      expect(rows).toEqual([
        ['Adı Soyadı', 'Şehir', 'Not'],
        ['Çağrı Öztürk', 'İstanbul', 'ğüşiöç ĞÜŞİÖÇ ı'],
      ]);
    },
  );

  it('refuses a damaged file', async () => {
    await expect(readWorkbook(fixture('broken.xlsx'), options)).rejects.toThrow(UNREADABLE_MESSAGE);
  });

  it('refuses a password-protected workbook: the encrypted container Office writes', async () => {
    const container = XLSX.CFB.utils.cfb_new();
    XLSX.CFB.utils.cfb_add(
      container,
      '/EncryptionInfo',
      new Uint8Array([4, 0, 4, 0, 0x40, 0, 0, 0, 0, 0, 0, 0]),
    );
    XLSX.CFB.utils.cfb_add(container, '/EncryptedPackage', new Uint8Array(64).fill(7));
    const bytes = new Uint8Array(XLSX.CFB.write(container, { type: 'array' }) as ArrayLike<number>);
    await expect(readWorkbook(bytes, options)).rejects.toThrow(PASSWORD_MESSAGE);
  });

  it('reads an .xls saved by LibreOffice', async () => {
    const { rows } = await read('registrations.xls');
    expect(rows[1]!.slice(0, 3)).toEqual(['10000000146', 'Ayşe Işık', '2005-10-10']);
    expect(rows[2]![1]).toBe('Ömer Güneş');
  });
});

describe('record limit', () => {
  it.each([
    [2000, 2000],
    [2001, 2001],
  ])('a header and %i data rows span %i rows after the first', async (count, expected) => {
    const data = [
      ['TC Kimlik No', 'Adı Soyadı'],
      ...Array.from({ length: count }, (_, i) => [String(i), `Ad ${i}`]),
    ];
    const sheet = XLSX.utils.aoa_to_sheet(data);
    const book = XLSX.utils.book_new();
    XLSX.utils.book_append_sheet(book, sheet, 'Kayıtlar');
    const bytes = new Uint8Array(XLSX.write(book, { type: 'array', bookType: 'xlsx' }) as ArrayBuffer);
    const workbook = await readWorkbook(bytes, options);
    expect(rowsAfterFirst(workbook.Sheets['Kayıtlar']!)).toBe(expected);
  });
});

describe('dateText', () => {
  it.each([
    ['2005-10-10T00:00:00Z', '2005-10-10'],
    ['2005-10-10T14:30:05Z', '2005-10-10 14:30:05'],
    ['2005-10-10T14:30:00.600Z', '2005-10-10 14:30:01'],
    ['2005-10-10T09:05:00Z', '2005-10-10 09:05'],
    ['1899-12-30T08:15:00Z', '08:15'],
  ])('%s → %s', (iso, expected) => {
    expect(dateText(new Date(iso), 'yyyy-mm-dd')).toBe(expected);
  });
});
