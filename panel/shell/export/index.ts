export { cellValue, cleanSheetName, DATE_FORMAT, DATE_TIME_FORMAT, MAX_CELL_TEXT } from './workbook-rules';
export {
  BLANK_ROW,
  NO_SHEETS,
  XLSX_MIME,
  type BandCell,
  type ExportColumn,
  type ExportSheet,
  type WorkbookDefinition,
} from './workbook-definition';
export { buildWorkbook } from './build-workbook';
export { exportWorkbook, workbookFileName } from './export-workbook';
export { ExcelButton, type ExcelButtonProps } from './excel-button';
export { exportPdf, PDF_EMPTY, PDF_NO_CANVAS, type PdfOptions } from './export-pdf';
export { pdfSlices, pdfFileName, renderScale, a4 } from './pdf-slices';
export { loadOnce } from './load-once';
