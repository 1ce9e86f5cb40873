// @vitest-environment node
import { execFileSync } from 'node:child_process';
import { mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import ExcelJS from 'exceljs';
import { describe, expect, it } from 'vitest';
import { buildWorkbook } from './build-workbook';
import { BLANK_ROW, NO_SHEETS } from './workbook-definition';
import { cellValue, cleanSheetName } from './workbook-rules';

describe('cleanSheetName', () => {
  it.each([
    ['Ödemeler: Ocak/Şubat', 'Ödemeler Ocak Şubat'],
    ['   ', 'Sayfa1'],
    ["'Rapor [2024]'", 'Rapor 2024'],
    ['a*b?c\\d', 'a b c d'],
    ['Çok uzun bir sayfa adı ki otuz bir karakteri aşar', 'Çok uzun bir sayfa adı ki otuz'],
    ["''", 'Sayfa1'],
  ])('%j → %j', (input, expected) => {
    expect(cleanSheetName(input)).toBe(expected);
  });
});

describe('cellValue', () => {
  it.each([
    ['null stays empty', null, null, undefined],
    ['a non-finite number is empty', Number.NaN, null, undefined],
    ['a number keeps the column format', 12.5, 12.5, '#,##0.00'],
    ['a boolean stays a boolean', true, true, undefined],
    ['control characters are removed', 'a\u0001b\u000Bc\tz\uFFFE', 'abc\tz', undefined],
  ])('%s', (_name, input, value, numFmt) => {
    expect(cellValue(input, numFmt === undefined ? undefined : '#,##0.00')).toEqual(
      numFmt === undefined ? { value } : { value, numFmt },
    );
  });

  it('writes the local clock time; midnight gets the date-only format', () => {
    expect(cellValue(new Date(2024, 4, 1))).toEqual({
      value: new Date(Date.UTC(2024, 4, 1)),
      numFmt: 'dd.mm.yyyy',
    });
    expect(cellValue(new Date(2024, 4, 1, 9, 30))).toEqual({
      value: new Date(Date.UTC(2024, 4, 1, 9, 30)),
      numFmt: 'dd.mm.yyyy hh:mm',
    });
  });

  it('cuts text to the cell limit', () => {
    expect((cellValue('x'.repeat(40000)).value as string).length).toBe(32767);
  });
});

const READ_BACK = `
import json, sys, openpyxl
def rgb(color):
    value = getattr(color, "rgb", None) if color is not None else None
    return value if isinstance(value, str) else None
wb = openpyxl.load_workbook(sys.argv[1])
out = {"sheets": wb.sheetnames}
ws = wb.worksheets[0]
rows = []
for r in range(1, ws.max_row + 1):
    cells = []
    for c in range(1, ws.max_column + 1):
        cell = ws.cell(r, c)
        v = cell.value
        cells.append({
            "v": v.isoformat() if hasattr(v, "isoformat") else v,
            "fmt": cell.number_format,
            "bold": bool(cell.font.b), "size": cell.font.sz, "font": cell.font.name,
            "color": rgb(cell.font.color),
            "fill": rgb(cell.fill.fgColor) if cell.fill.fill_type == "solid" else None,
            "h": cell.alignment.horizontal, "vert": cell.alignment.vertical,
        })
    rows.append({"height": ws.row_dimensions[r].height, "cells": cells})
out["rows"] = rows
out["merges"] = sorted(str(m) for m in ws.merged_cells.ranges)
out["widths"] = [ws.column_dimensions[k].width for k in "ABC"]
print(json.dumps(out))
`;

describe('buildWorkbook read back by openpyxl', () => {
  it('writes bands, header, striped data and summary rows with their styles', async () => {
    const workbook = buildWorkbook(ExcelJS, {
      sheets: [
        {
          name: 'Ödemeler: Ocak/Şubat',
          columns: [
            { header: 'Adı Soyadı', key: 'name', width: 30 },
            { header: 'Tutar', key: 'price', align: 'right', numFmt: '#,##0.00' },
            { header: 'Tarih', key: 'at', align: 'center' },
          ],
          bands: [[{ text: 'Ocak Raporu', span: 5 }]],
          rows: [
            { name: 'Ayşe Işık', price: 1250.5, at: new Date(2024, 0, 15) },
            { name: 'Ömer Çağlar', price: 99, at: new Date(2024, 0, 16, 9, 30) },
            { name: null, price: Number.POSITIVE_INFINITY, at: null },
          ],
          summaryRows: [BLANK_ROW, { name: 'Toplam', price: 1349.5 }],
        },
        { name: 'Ödemeler: Ocak/Şubat', columns: [{ header: 'x', key: 'x' }], rows: [] },
      ],
    });
    const dir = mkdtempSync(join(tmpdir(), 'kelvora-xlsx-'));
    const file = join(dir, 'out.xlsx');
    writeFileSync(file, Buffer.from(await workbook.xlsx.writeBuffer()));
    const read = JSON.parse(execFileSync('/usr/bin/python3', ['-c', READ_BACK, file], { encoding: 'utf8' }));

    expect(read.sheets).toEqual(['Ödemeler Ocak Şubat', 'Ödemeler Ocak Şubat (2)']);
    expect(read.merges).toEqual(['A1:C1']);
    expect(read.widths).toEqual([30, 24, 24]);
    const [band, header, first, second, third, blank, summary] = read.rows;
    expect(read.rows.map((r: { height: number }) => r.height)).toEqual([30, 30, 18, 18, 18, null, 30]);
    expect(band.cells[0]).toMatchObject({
      v: 'Ocak Raporu',
      bold: true,
      size: 12,
      fill: 'FFD9D9D9',
      h: 'center',
    });
    expect(header.cells.map((c: { v: string }) => c.v)).toEqual(['Adı Soyadı', 'Tutar', 'Tarih']);
    expect(header.cells[1]).toMatchObject({
      bold: true,
      size: 12,
      font: 'Arial',
      color: 'FF000000',
      fill: 'FFD9D9D9',
      h: 'right',
      vert: 'center',
    });
    expect(first.cells[0]).toMatchObject({ v: 'Ayşe Işık', bold: false, size: 11, fill: null });
    expect(first.cells[1]).toMatchObject({ v: 1250.5, fmt: '#,##0.00' });
    expect(first.cells[2]).toMatchObject({ v: '2024-01-15T00:00:00', fmt: 'dd.mm.yyyy', h: 'center' });
    expect(second.cells[2]).toMatchObject({ v: '2024-01-16T09:30:00', fmt: 'dd.mm.yyyy hh:mm' });
    expect(second.cells.map((c: { fill: string }) => c.fill)).toEqual(['FFEAEAEA', 'FFEAEAEA', 'FFEAEAEA']);
    expect(third.cells.map((c: { v: unknown }) => c.v)).toEqual([null, null, null]);
    expect(blank.cells.every((c: { fill: unknown; v: unknown }) => c.fill === null && c.v === null)).toBe(
      true,
    );
    expect(summary.cells[0]).toMatchObject({ v: 'Toplam', bold: true, size: 12, fill: 'FFD9D9D9' });
    expect(summary.cells[1]).toMatchObject({ v: 1349.5, fmt: '#,##0.00' });
  });

  it('refuses a definition without sheets', () => {
    expect(() => buildWorkbook(ExcelJS, { sheets: [] })).toThrow(NO_SHEETS);
  });
});
