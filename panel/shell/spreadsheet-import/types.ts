export type FindingLevel = 'error' | 'warning' | 'info';

export type Validation =
  | { rule: 'required'; errorMessage?: string; level?: FindingLevel }
  | { rule: 'unique'; allowEmpty?: boolean; errorMessage?: string; level?: FindingLevel }
  | { rule: 'regex'; value: string; flags?: string; errorMessage?: string; level?: FindingLevel };

export interface SelectOption {
  label: string;
  value: string;
}

export type FieldType =
  | { type: 'input' }
  | { type: 'select'; options: readonly SelectOption[] }
  | { type: 'checkbox'; booleanMatches?: Record<string, boolean> };

export interface ImportField {
  label: string;
  key: string;
  fieldType: FieldType;
  example?: string | boolean;
  alternateMatches?: readonly string[];
  description?: string;
  validations?: readonly Validation[];
}

export interface MatchedOption {
  entry: string;
  value?: string;
}

interface ColumnBase {
  index: number;
  header: string;
}

export type ColumnState =
  | (ColumnBase & { type: 'empty' })
  | (ColumnBase & { type: 'ignored' })
  | (ColumnBase & { type: 'matched'; value: string })
  | (ColumnBase & { type: 'matchedCheckbox'; value: string })
  | (ColumnBase & { type: 'matchedSelect'; value: string; matchedOptions: MatchedOption[] })
  | (ColumnBase & { type: 'matchedSelectOptions'; value: string; matchedOptions: MatchedOption[] });

export interface Finding {
  level: FindingLevel;
  message: string;
  /** Row rules run again only for an edited row; table rules for every row. */
  source: 'row' | 'table';
}

export type RowValue = string | boolean | undefined;

export interface ImportRow {
  [key: string]: unknown;
  __index: string;
  __errors?: Record<string, Finding>;
}

export type PlainRow = Record<string, RowValue>;

export interface ImportResult {
  validData: PlainRow[];
  invalidData: PlainRow[];
  all: ImportRow[];
}
