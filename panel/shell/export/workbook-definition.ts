export const BLANK_ROW: unique symbol = Symbol('boş satır');

export interface ExportColumn<T = Record<string, unknown>> {
  header: string;
  key: string;
  /** In characters; 24 when absent. */
  width?: number;
  align?: 'left' | 'center' | 'right';
  value?: (row: T, index: number) => unknown;
  numFmt?: string;
}

export interface BandCell {
  text: string;
  span?: number;
}

export interface ExportSheet<T = Record<string, unknown>> {
  name: string;
  columns: readonly ExportColumn<T>[];
  rows: readonly T[];
  bands?: readonly (readonly BandCell[])[];
  summaryRows?: readonly (Record<string, unknown> | typeof BLANK_ROW)[];
}

export interface WorkbookDefinition {
  /** The base of `slug_ddMMyyyy_HHmmss.xlsx`. */
  slug?: string;
  fileName?: string;
  // Sheets of different row types travel together.
  sheets: readonly ExportSheet<any>[]; // eslint-disable-line @typescript-eslint/no-explicit-any
}

export const XLSX_MIME = 'application/vnd.openxmlformats-officedocument.spreadsheetml.sheet';
export const NO_SHEETS = 'Dışa aktarılacak sayfa yok.';
