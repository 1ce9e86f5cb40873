import { Button } from '@shell/ui';
import { columnField, withOptions } from './matching';
import type { ImportTexts } from './texts';
import type { ColumnState, ImportField } from './types';

export interface MatchColumnsStepProps {
  texts: ImportTexts;
  fields: readonly ImportField[];
  columns: readonly ColumnState[];
  data: readonly (readonly string[])[];
  onField: (index: number, key: string | undefined) => void;
  onIgnore: (index: number) => void;
  onUnignore: (index: number) => void;
  onColumn: (column: ColumnState) => void;
}

const selectClass = 'h-9 w-full rounded-md border border-app-border bg-app-surface px-2 text-sm';

export function MatchColumnsStep(props: MatchColumnsStepProps) {
  const { texts, fields, columns, data } = props;
  const t = texts.matchStep;
  return (
    <div className="flex flex-col gap-3">
      <div className="grid grid-cols-2 gap-4 text-sm font-semibold">
        <h3>{t.yourTable}</h3>
        <h3>{t.result}</h3>
      </div>
      {columns.map((column) => {
        const ignored = column.type === 'ignored';
        const key = columnField(column);
        const field = fields.find((f) => f.key === key);
        return (
          <section
            key={column.index}
            aria-label={column.header}
            className="grid grid-cols-2 gap-4 rounded border border-app-border p-3"
          >
            <div className="flex items-start justify-between gap-2">
              <div className="min-w-0">
                <p className="truncate font-medium">{column.header}</p>
                {data.slice(0, 2).map((row, i) => (
                  <p key={i} className="truncate text-sm text-app-muted">
                    {row[column.index] ?? ''}
                  </p>
                ))}
              </div>
              <Button
                size="sm"
                variant="ghost"
                aria-label={ignored ? t.unignore(column.header) : t.ignore(column.header)}
                onClick={() => (ignored ? props.onUnignore(column.index) : props.onIgnore(column.index))}
              >
                {ignored ? '↺' : '✕'}
              </Button>
            </div>
            <div className="flex flex-col gap-2">
              {ignored ? (
                <p className="text-sm text-app-muted">{t.ignored}</p>
              ) : (
                <select
                  aria-label={`${column.header}: ${t.choose}`}
                  className={selectClass}
                  value={key ?? ''}
                  onChange={(event) => props.onField(column.index, event.target.value || undefined)}
                >
                  <option value="">{t.choose}</option>
                  {fields.map((f) => (
                    <option key={f.key} value={f.key}>
                      {f.label}
                    </option>
                  ))}
                </select>
              )}
              {(column.type === 'matchedSelect' || column.type === 'matchedSelectOptions') &&
              field?.fieldType.type === 'select' ? (
                <details
                  open={column.type === 'matchedSelect'}
                  className="rounded border border-app-border px-2 py-1 text-sm"
                >
                  <summary className="cursor-pointer">
                    {t.matched} {field.label} (
                    {column.matchedOptions.filter((o) => o.value === undefined).length} {t.unmatched})
                  </summary>
                  <div className="mt-2 flex flex-col gap-2">
                    {column.matchedOptions.map((option, i) => (
                      <label key={option.entry} className="grid grid-cols-2 items-center gap-2">
                        <span className="truncate">{option.entry}</span>
                        <select
                          aria-label={`${option.entry}: ${t.chooseValue}`}
                          className={selectClass}
                          value={option.value ?? ''}
                          onChange={(event) => {
                            const matchedOptions = column.matchedOptions.map((o, j) =>
                              j === i ? { entry: o.entry, value: event.target.value || undefined } : o,
                            );
                            props.onColumn(withOptions({ ...column, matchedOptions }));
                          }}
                        >
                          <option value="">{t.chooseValue}</option>
                          {field.fieldType.type === 'select'
                            ? field.fieldType.options.map((o) => (
                                <option key={o.value} value={o.value}>
                                  {o.label}
                                </option>
                              ))
                            : null}
                        </select>
                      </label>
                    ))}
                  </div>
                </details>
              ) : null}
            </div>
          </section>
        );
      })}
    </div>
  );
}
