// The general tab's export of the finance report over the rows the services answered (FINANCE_REPORT_ROWS,
// written by services/bench/finance-report.mjs): building the sheet and writing the .xlsx, with peak memory.
// Prints the figures; asserts nothing about time.
import { readFileSync } from 'node:fs';
import { performance } from 'node:perf_hooks';
import ExcelJS from 'exceljs';
import { it } from 'vitest';
import { buildWorkbook } from '@shell/export/build-workbook';
import { generalWorkbook, type GeneralRow } from '@modules/reports/api/finance-report';

it('prints the general export figure', async () => {
  const file = process.env.FINANCE_REPORT_ROWS;
  if (!file) {
    console.log('FINANCE_REPORT_ROWS is not set: run scripts/bench finance-report');
    return;
  }
  const rows = JSON.parse(readFileSync(file, 'utf8')) as GeneralRow[];
  const before = process.memoryUsage().rss;
  let peak = before;
  const sampler = setInterval(() => (peak = Math.max(peak, process.memoryUsage().rss)), 5);
  const start = performance.now();
  const definition = generalWorkbook(rows);
  const workbook = buildWorkbook(ExcelJS, definition);
  const bytes = await workbook.xlsx.writeBuffer();
  const seconds = (performance.now() - start) / 1000;
  clearInterval(sampler);
  peak = Math.max(peak, process.memoryUsage().rss);
  const columns = definition.sheets[0]!.columns.length;
  console.log(
    `Genel Rapor export, ${rows.length} students x ${columns} columns to .xlsx: ${seconds.toFixed(2)} s, ` +
      `${(bytes.byteLength / 1e6).toFixed(1)} MB file, rss peak +${((peak - before) / 1e6).toFixed(0)} MB`,
  );
});
