import { distance } from 'fastest-levenshtein';
import type { ColumnState, ImportField, MatchedOption } from './types';

function closest(header: string, texts: readonly string[]): number {
  let best = Number.POSITIVE_INFINITY;
  for (const text of texts) best = Math.min(best, distance(header, text));
  return best;
}

/** The field a header names, by the label-first rule; undefined when none is within `maxDistance`. */
export function bestField(
  header: string,
  fields: readonly ImportField[],
  maxDistance: number,
): { field: ImportField; distance: number } | undefined {
  let candidate: ImportField | undefined;
  let best = Number.POSITIVE_INFINITY;
  fields.forEach((field, i) => {
    const alternates = field.alternateMatches ?? [];
    const labelDistance = closest(header, [field.label, ...alternates]);
    if (i === 0) {
      candidate = field;
      best = labelDistance;
      return;
    }
    if (labelDistance < best) {
      candidate = field;
      best = labelDistance;
      return;
    }
    const keyDistance = closest(header, [field.key, ...alternates]);
    if (keyDistance < best) {
      candidate = field;
      best = keyDistance;
    }
  });
  return candidate && best <= maxDistance ? { field: candidate, distance: best } : undefined;
}

/** The distinct non-empty texts of a column, in first-seen order. */
export function distinctEntries(data: readonly (readonly string[])[], index: number): string[] {
  const seen = new Set<string>();
  for (const row of data) {
    const text = row[index];
    if (text !== undefined && text !== '') seen.add(text);
  }
  return [...seen];
}

/** A column matched to a field, with its select values matched when asked. */
export function matchColumn(
  column: ColumnState,
  field: ImportField | undefined,
  data: readonly (readonly string[])[],
  autoMapSelectValues: boolean,
): ColumnState {
  const base = { index: column.index, header: column.header };
  if (!field) return { ...base, type: 'empty' };
  if (field.fieldType.type === 'checkbox') return { ...base, type: 'matchedCheckbox', value: field.key };
  if (field.fieldType.type === 'input') return { ...base, type: 'matched', value: field.key };
  const options = field.fieldType.options;
  const matchedOptions: MatchedOption[] = distinctEntries(data, column.index).map((entry) => {
    const option = autoMapSelectValues
      ? options.find((o) => o.value === entry || o.label === entry)
      : undefined;
    return option ? { entry, value: option.value } : { entry };
  });
  return withOptions({ ...base, value: field.key, matchedOptions });
}

/** A select column is complete when every distinct text has an option. */
export function withOptions(column: {
  index: number;
  header: string;
  value: string;
  matchedOptions: MatchedOption[];
}): ColumnState {
  const complete = column.matchedOptions.every((option) => option.value !== undefined);
  const { index, header, value, matchedOptions } = column;
  return { index, header, value, matchedOptions, type: complete ? 'matchedSelectOptions' : 'matchedSelect' };
}

export function columnField(column: ColumnState): string | undefined {
  return 'value' in column ? column.value : undefined;
}

/** Matches every column by name; when two columns want one field, the closer key-to-header pair wins. */
export function autoMatchColumns(
  headers: readonly string[],
  fields: readonly ImportField[],
  data: readonly (readonly string[])[],
  options: { maxDistance: number; autoMapSelectValues: boolean },
): ColumnState[] {
  const columns: ColumnState[] = headers.map((header, index) => ({ index, header, type: 'empty' }));
  headers.forEach((header, index) => {
    const found = bestField(header, fields, options.maxDistance);
    if (!found) return;
    const holder = columns.findIndex((c) => columnField(c) === found.field.key);
    if (holder >= 0) {
      const earlier = distance(found.field.key, columns[holder]!.header);
      const later = distance(found.field.key, header);
      if (earlier < later) return;
      columns[holder] = { index: holder, header: columns[holder]!.header, type: 'empty' };
    }
    columns[index] = matchColumn(columns[index]!, found.field, data, options.autoMapSelectValues);
  });
  return columns;
}

/**
 * Sets a column's field by hand. Another column holding the field is emptied; the answer says so, for the
 * warning that columns cannot be duplicated.
 */
export function assignField(
  columns: readonly ColumnState[],
  index: number,
  field: ImportField | undefined,
  data: readonly (readonly string[])[],
  autoMapSelectValues: boolean,
): { columns: ColumnState[]; emptiedOther: boolean } {
  let emptiedOther = false;
  const next = columns.map((column) => {
    if (column.index === index) return matchColumn(column, field, data, autoMapSelectValues);
    if (field && columnField(column) === field.key) {
      emptiedOther = true;
      return { index: column.index, header: column.header, type: 'empty' } as ColumnState;
    }
    return column;
  });
  return { columns: next, emptiedOther };
}
