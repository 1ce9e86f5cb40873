// Figures of the shared list pieces: import matching and validation, one edit, a large export and a
// 100-row table's first render. Prints them; asserts nothing about time.
import { performance } from 'node:perf_hooks';
import { render } from '@testing-library/react';
import ExcelJS from 'exceljs';
import { it } from 'vitest';
import { buildWorkbook } from '@shell/export/build-workbook';
import {
  autoMatchColumns,
  convertRows,
  revalidateAfterEdit,
  validateRows,
  type ImportField,
} from '@shell/spreadsheet-import';
import { DataTable, column } from '@shell/table';

const median = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)]!;
const ms = (value: number) => `${value.toFixed(2)} ms`;

function importCase() {
  const fields: ImportField[] = Array.from({ length: 16 }, (_, i) => ({
    label: `Alan ${i + 1} Başlığı`,
    key: `field_${i}`,
    fieldType:
      i % 4 === 3
        ? {
            type: 'select',
            options: [
              { label: 'Evet', value: '1' },
              { label: 'Hayır', value: '0' },
            ],
          }
        : { type: 'input' },
    validations: [
      { rule: 'required', errorMessage: 'Zorunlu' },
      ...(i === 0 ? [{ rule: 'unique' as const, errorMessage: 'Benzersiz olmalı' }] : []),
      ...(i === 1 ? [{ rule: 'regex' as const, value: '^\\d+$', errorMessage: 'Rakam olmalı' }] : []),
    ],
  }));
  const headers = fields.map((field) => field.label);
  const data = Array.from({ length: 2000 }, (_, r) =>
    fields.map((field, c) =>
      field.fieldType.type === 'select'
        ? r % 2
          ? 'Evet'
          : 'Hayır'
        : c === 0
          ? String(10_000_000_000 + r)
          : `${r}`,
    ),
  );
  return { fields, headers, data };
}

it('prints the figures', async () => {
  const { fields, headers, data } = importCase();
  const full: number[] = [];
  let rows = validateRows([], fields);
  for (let i = 0; i < 9; i += 1) {
    const start = performance.now();
    const columns = autoMatchColumns(headers, fields, data, { maxDistance: 2, autoMapSelectValues: true });
    rows = validateRows(convertRows(data, columns, fields), fields);
    full.push(performance.now() - start);
  }
  const edit: number[] = [];
  for (let i = 0; i < 50; i += 1) {
    const index = (i * 37) % rows.length;
    const edited = [...rows];
    edited[index] = { ...edited[index]!, field_0: String(20_000_000_000 + i) };
    const start = performance.now();
    rows = revalidateAfterEdit(edited, index, fields);
    edit.push(performance.now() - start);
  }

  const exportRows = Array.from({ length: 10_000 }, (_, r) =>
    Object.fromEntries(
      Array.from({ length: 12 }, (_, c) => [
        `c${c}`,
        c % 3 === 0 ? r * 1.5 : c % 3 === 1 ? `Öğrenci ${r} ${c}` : new Date(2024, 0, 1 + (r % 300), r % 24),
      ]),
    ),
  );
  const before = process.memoryUsage().rss;
  let peak = before;
  const sampler = setInterval(() => (peak = Math.max(peak, process.memoryUsage().rss)), 5);
  const exportStart = performance.now();
  const workbook = buildWorkbook(ExcelJS, {
    sheets: [
      {
        name: 'Liste',
        columns: Array.from({ length: 12 }, (_, c) => ({ header: `Sütun ${c + 1}`, key: `c${c}` })),
        rows: exportRows,
      },
    ],
  });
  peak = Math.max(peak, process.memoryUsage().rss);
  const bytes = await workbook.xlsx.writeBuffer();
  const exportSeconds = (performance.now() - exportStart) / 1000;
  clearInterval(sampler);
  peak = Math.max(peak, process.memoryUsage().rss);

  type Row = { id: number; name: string; phone: string; price: number; at: string };
  const tableRows: Row[] = Array.from({ length: 100 }, (_, i) => ({
    id: i + 1,
    name: `Öğrenci ${i}`,
    phone: '5465555555',
    price: i * 10.5,
    at: '2024-05-01T10:00:00Z',
  }));
  const columns = [
    column.text<Row>('name', 'Adı Soyadı'),
    column.phone<Row>('phone', 'Telefon'),
    column.money<Row>('price', 'Tutar'),
    column.dateTime<Row>('at', 'Tarih'),
  ];
  const renders: number[] = [];
  for (let i = 0; i < 7; i += 1) {
    const start = performance.now();
    const view = render(<DataTable columns={columns} data={tableRows} pageSizes={[100]} noun="kayıt" />);
    renders.push(performance.now() - start);
    view.unmount();
  }

  // A 1,000-row page with every row selected: each checkbox looks its row's id up.
  const manyRows = Array.from({ length: 1000 }, (_, i) => ({ ...tableRows[i % 100]!, id: i + 1 }));
  const selectedRenders: number[] = [];
  for (let i = 0; i < 7; i += 1) {
    const start = performance.now();
    const view = render(
      <DataTable
        columns={columns}
        data={manyRows}
        pageSizes={[1000]}
        rowId={(row) => `${row.name}-${row.id}`}
        selection={{ selected: manyRows, onChange: () => {} }}
      />,
    );
    selectedRenders.push(performance.now() - start);
    view.unmount();
  }

  console.log(
    [
      `match + convert + validate, 2000 rows x 16 fields: median ${ms(median(full))} (of ${full.length})`,
      `one cell edit revalidation: median ${ms(median(edit))} (of ${edit.length})`,
      `export 10000 x 12 to .xlsx: ${exportSeconds.toFixed(2)} s, ${(bytes.byteLength / 1e6).toFixed(1)} MB file, rss peak +${((peak - before) / 1e6).toFixed(0)} MB (${(peak / 1e6).toFixed(0)} MB)`,
      `first render of a 100-row table page (happy-dom): median ${ms(median(renders))} (of ${renders.length})`,
      `first render of a 1000-row page, all selected (happy-dom): median ${ms(median(selectedRenders))} (of ${selectedRenders.length})`,
    ].join('\n'),
  );
});
