import type { Finding, ImportField, ImportResult, ImportRow, PlainRow } from './types';

const isBlank = (value: unknown) => value === undefined || value === null || value === '';

function rowFindings(row: ImportRow, fields: readonly ImportField[]): Record<string, Finding> {
  const found: Record<string, Finding> = {};
  for (const field of fields) {
    const value = row[field.key];
    for (const rule of field.validations ?? []) {
      if (found[field.key]) break;
      const level = rule.level ?? 'error';
      if (rule.rule === 'required' && isBlank(value)) {
        found[field.key] = { level, message: rule.errorMessage ?? 'Field is required', source: 'row' };
      } else if (rule.rule === 'regex') {
        const pattern = new RegExp(rule.value, rule.flags);
        if (!pattern.test(String(value ?? ''))) {
          const message =
            rule.errorMessage ?? `Field did not match the regex /${rule.value}/${rule.flags ?? ''} `;
          found[field.key] = { level, message, source: 'row' };
        }
      }
    }
  }
  return found;
}

function tableFindings(
  rows: readonly ImportRow[],
  fields: readonly ImportField[],
): Record<string, Finding>[] {
  const out: Record<string, Finding>[] = rows.map(() => ({}));
  for (const field of fields) {
    for (const rule of field.validations ?? []) {
      if (rule.rule !== 'unique') continue;
      const counts = new Map<unknown, number>();
      for (const row of rows) {
        const value = row[field.key];
        if (rule.allowEmpty && isBlank(value)) continue;
        const key = isBlank(value) ? '' : value;
        counts.set(key, (counts.get(key) ?? 0) + 1);
      }
      rows.forEach((row, i) => {
        const value = row[field.key];
        if (rule.allowEmpty && isBlank(value)) return;
        if ((counts.get(isBlank(value) ? '' : value) ?? 0) > 1) {
          out[i]![field.key] = {
            level: rule.level ?? 'error',
            message: rule.errorMessage ?? 'Field must be unique',
            source: 'table',
          };
        }
      });
    }
  }
  return out;
}

function merge(row: ImportRow, own: Record<string, Finding>, table: Record<string, Finding>): ImportRow {
  const errors: Record<string, Finding> = { ...table, ...own };
  return { ...row, __errors: errors };
}

/** Runs every rule over every row. */
export function validateRows(rows: readonly ImportRow[], fields: readonly ImportField[]): ImportRow[] {
  const table = tableFindings(rows, fields);
  return rows.map((row, i) => merge(row, rowFindings(row, fields), table[i]!));
}

/**
 * After one row changed: row rules for that row alone, table rules for every row; the other rows keep the
 * row findings they had.
 */
export function revalidateAfterEdit(
  rows: readonly ImportRow[],
  editedIndex: number,
  fields: readonly ImportField[],
): ImportRow[] {
  const table = tableFindings(rows, fields);
  return rows.map((row, i) => {
    if (i === editedIndex) return merge(row, rowFindings(row, fields), table[i]!);
    const own: Record<string, Finding> = {};
    for (const [key, finding] of Object.entries(row.__errors ?? {})) {
      if (finding.source === 'row') own[key] = finding;
    }
    const before = row.__errors ?? {};
    const next = { ...table[i]!, ...own };
    const same =
      Object.keys(before).length === Object.keys(next).length &&
      Object.entries(next).every(
        ([key, f]) => before[key]?.message === f.message && before[key]?.level === f.level,
      );
    return same ? row : { ...row, __errors: next };
  });
}

export function hasError(row: ImportRow): boolean {
  return Object.values(row.__errors ?? {}).some((finding) => finding.level === 'error');
}

function strip(row: ImportRow): PlainRow {
  const { __index: _index, __errors: _errors, ...rest } = row;
  void _index;
  void _errors;
  return rest as PlainRow;
}

/** The result handed to the page: valid and invalid rows without their bookkeeping, and all rows as they are. */
export function importResult(rows: readonly ImportRow[]): ImportResult {
  const validData: PlainRow[] = [];
  const invalidData: PlainRow[] = [];
  for (const row of rows) (hasError(row) ? invalidData : validData).push(strip(row));
  return { validData, invalidData, all: [...rows] };
}
