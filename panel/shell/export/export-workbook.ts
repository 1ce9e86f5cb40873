import type ExcelJS from 'exceljs';
import { exportFileName } from '@shell/api';
import { platform } from '@shell/platform';
import { buildWorkbook } from './build-workbook';
import { loadOnce } from './load-once';
import { NO_SHEETS, XLSX_MIME, type WorkbookDefinition } from './workbook-definition';

const loadExcel = loadOnce(async () => {
  const module = (await import('exceljs')) as unknown as { default?: typeof ExcelJS } & typeof ExcelJS;
  return module.default ?? module;
});

/** The name a workbook is saved under: the explicit one, else the slug with the time stamp. */
export function workbookFileName(definition: WorkbookDefinition, now = new Date()): string {
  if (definition.fileName && definition.fileName.trim() !== '') return definition.fileName;
  return exportFileName(definition.slug ?? 'disa-aktarim', now);
}

/** Writes the workbook and hands it to the platform to save. */
export async function exportWorkbook(definition: WorkbookDefinition): Promise<void> {
  if (definition.sheets.length === 0) throw new Error(NO_SHEETS);
  const Excel = await loadExcel();
  const buffer = await buildWorkbook(Excel, definition).xlsx.writeBuffer();
  await platform.saveFile({
    data: new Uint8Array(buffer as ArrayBuffer),
    filename: workbookFileName(definition),
    mime: XLSX_MIME,
  });
}
