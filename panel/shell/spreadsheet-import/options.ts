import type { ImportTextOverrides } from './texts';
import type { ImportField, ImportResult } from './types';

export interface SpreadsheetImportOptions {
  fields: readonly ImportField[];
  maxRecords?: number;
  texts?: ImportTextOverrides;
  autoMapHeaders?: boolean;
  autoMapSelectValues?: boolean;
  autoMapDistance?: number;
  allowInvalidSubmit?: boolean;
  dateFormat?: string;
  parseRaw?: boolean;
  onSubmit: (result: ImportResult, file: File) => Promise<unknown>;
  onClose: () => void;
}

export interface SpreadsheetImportProps extends SpreadsheetImportOptions {
  open: boolean;
}
