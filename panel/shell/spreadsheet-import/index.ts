import { lazy } from 'react';

/** The import dialog, loaded when first opened. */
export const SpreadsheetImportDialog = lazy(() => import('./dialog'));
export { NO_FILE_MESSAGE, DEFAULT_TEXTS, type ImportTexts, type ImportTextOverrides } from './texts';
export type { SpreadsheetImportOptions, SpreadsheetImportProps } from './options';
export type {
  ColumnState,
  FieldType,
  Finding,
  FindingLevel,
  ImportField,
  ImportResult,
  ImportRow,
  PlainRow,
  SelectOption,
  Validation,
} from './types';
export { autoMatchColumns, assignField, bestField, matchColumn } from './matching';
export { convertRows } from './convert';
export { validateRows, revalidateAfterEdit, importResult, hasError } from './validate';
