import type ExcelJS from 'exceljs';
import { cellValue, cleanSheetName } from './workbook-rules';
import { BLANK_ROW, NO_SHEETS, type ExportSheet, type WorkbookDefinition } from './workbook-definition';

type ExcelModule = typeof ExcelJS;

const BLACK = { argb: 'FF000000' };
const HEAD_FILL = { type: 'pattern', pattern: 'solid', fgColor: { argb: 'FFD9D9D9' } } as const;
const STRIPE_FILL = { type: 'pattern', pattern: 'solid', fgColor: { argb: 'FFEAEAEA' } } as const;

function style(row: ExcelJS.Row, kind: 'head' | 'data' | 'stripe', count: number) {
  row.height = kind === 'head' ? 30 : 18;
  for (let c = 1; c <= count; c += 1) {
    const cell = row.getCell(c);
    cell.font = { name: 'Arial', color: BLACK, bold: kind === 'head', size: kind === 'head' ? 12 : 11 };
    if (kind === 'head') cell.fill = HEAD_FILL;
    if (kind === 'stripe') cell.fill = STRIPE_FILL;
  }
}

function fillRow(row: ExcelJS.Row, values: readonly { value: unknown; numFmt?: string }[]) {
  values.forEach((entry, i) => {
    const written = cellValue(entry.value, entry.numFmt);
    const cell = row.getCell(i + 1);
    cell.value = written.value;
    if (written.numFmt) cell.numFmt = written.numFmt;
  });
}

function addSheet(workbook: ExcelJS.Workbook, sheet: ExportSheet<unknown>, usedNames: Set<string>) {
  let name = cleanSheetName(sheet.name);
  // Two sheets may not share a name; a number keeps them apart.
  for (let n = 2; usedNames.has(name.toLowerCase()); n += 1) {
    const suffix = ` (${n})`;
    name = `${cleanSheetName(sheet.name).slice(0, 31 - suffix.length)}${suffix}`;
  }
  usedNames.add(name.toLowerCase());
  const ws = workbook.addWorksheet(name);
  const count = sheet.columns.length;
  ws.columns = sheet.columns.map((c) => ({
    width: c.width ?? 24,
    style: { alignment: { horizontal: c.align ?? 'left', vertical: 'middle' } },
  }));

  for (const band of sheet.bands ?? []) {
    const row = ws.addRow([]);
    let column = 1;
    for (const cell of band) {
      if (column > count) break;
      const span = Math.max(1, Math.min(cell.span ?? 1, count - column + 1));
      row.getCell(column).value = cellValue(cell.text).value;
      if (span > 1) {
        ws.mergeCells(row.number, column, row.number, column + span - 1);
        row.getCell(column).alignment = { horizontal: 'center', vertical: 'middle' };
      }
      column += span;
    }
    style(row, 'head', count);
  }

  const header = ws.addRow(sheet.columns.map((c) => cellValue(c.header).value));
  style(header, 'head', count);

  sheet.rows.forEach((data, index) => {
    const row = ws.addRow([]);
    fillRow(
      row,
      sheet.columns.map((c) => ({
        value: c.value ? c.value(data, index) : (data as Record<string, unknown>)?.[c.key],
        numFmt: c.numFmt,
      })),
    );
    style(row, index % 2 === 1 ? 'stripe' : 'data', count);
  });

  for (const summary of sheet.summaryRows ?? []) {
    const row = ws.addRow([]);
    if (summary === BLANK_ROW) continue;
    fillRow(
      row,
      sheet.columns.map((c) => ({ value: summary[c.key], numFmt: c.numFmt })),
    );
    style(row, 'head', count);
  }
}

/** Builds the workbook of a definition with the given writer module. */
export function buildWorkbook(Excel: ExcelModule, definition: WorkbookDefinition): ExcelJS.Workbook {
  if (definition.sheets.length === 0) throw new Error(NO_SHEETS);
  const workbook = new Excel.Workbook();
  const used = new Set<string>();
  for (const sheet of definition.sheets) addSheet(workbook, sheet, used);
  return workbook;
}
