import type { ColumnState, ImportField, ImportRow, RowValue } from './types';

function checkboxValue(field: ImportField | undefined, text: string): boolean {
  const matches = field?.fieldType.type === 'checkbox' ? field.fieldType.booleanMatches : undefined;
  if (matches) {
    const lower = text.toLocaleLowerCase('tr');
    for (const [key, value] of Object.entries(matches)) {
      if (key.toLocaleLowerCase('tr') === lower) return value;
    }
  }
  const lower = text.toLowerCase();
  return lower === 'yes' || lower === 'true';
}

/** Turns data rows into field-keyed rows by the matched columns; each row gets its lasting id. */
export function convertRows(
  data: readonly (readonly string[])[],
  columns: readonly ColumnState[],
  fields: readonly ImportField[],
  newId: () => string = () => crypto.randomUUID(),
): ImportRow[] {
  const byKey = new Map(fields.map((field) => [field.key, field]));
  return data.map((cells) => {
    const row: ImportRow = { __index: newId() };
    for (const column of columns) {
      const text = cells[column.index] ?? '';
      let value: RowValue;
      switch (column.type) {
        case 'matched':
          value = text === '' ? undefined : text;
          break;
        case 'matchedCheckbox':
          value = checkboxValue(byKey.get(column.value), text);
          break;
        case 'matchedSelect':
        case 'matchedSelectOptions':
          value = column.matchedOptions.find((option) => option.entry === text)?.value;
          break;
        default:
          continue;
      }
      if (value !== undefined) row[column.value] = value;
    }
    return row;
  });
}
