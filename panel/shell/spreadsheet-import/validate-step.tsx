import { useState, type KeyboardEvent } from 'react';
import { Button, cn } from '@shell/ui';
import type { ImportTexts } from './texts';
import type { Finding, ImportField, ImportRow } from './types';
import { hasError } from './validate';
import { VirtualRows } from './virtual-rows';

export interface ValidateStepProps {
  texts: ImportTexts;
  fields: readonly ImportField[];
  rows: readonly ImportRow[];
  onEdit: (rowId: string, key: string, value: string | boolean | undefined) => void;
  onDelete: (rowIds: ReadonlySet<string>) => void;
}

const tint: Record<Finding['level'], string> = {
  error: 'bg-red-50 ring-1 ring-red-400 ring-inset dark:bg-red-950/40',
  warning: 'bg-amber-50 ring-1 ring-amber-400 ring-inset dark:bg-amber-950/40',
  info: 'bg-sky-50 ring-1 ring-sky-400 ring-inset dark:bg-sky-950/40',
};

function TextCell({
  value,
  label,
  onCommit,
}: {
  value: string;
  label: string;
  onCommit: (text: string) => void;
}) {
  const [text, setText] = useState(value);
  const [shown, setShown] = useState(value);
  if (shown !== value) {
    setShown(value);
    setText(value);
  }
  const keys = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key === 'Enter') onCommit(text);
    if (event.key === 'Escape') {
      event.stopPropagation();
      event.preventDefault();
      setText(value);
    }
  };
  return (
    <input
      aria-label={label}
      className="h-8 w-full min-w-32 bg-transparent px-2 outline-none focus:ring-2 focus:ring-primary-500"
      value={text}
      onChange={(event) => setText(event.target.value)}
      onBlur={() => {
        if (text !== value) onCommit(text);
      }}
      onKeyDown={keys}
    />
  );
}

export function ValidateStep({ texts, fields, rows, onEdit, onDelete }: ValidateStepProps) {
  const t = texts.validateStep;
  const [selected, setSelected] = useState<ReadonlySet<string>>(new Set());
  const [onlyErrors, setOnlyErrors] = useState(false);
  const shown = onlyErrors ? rows.filter(hasError) : rows;
  const toggle = (id: string, on: boolean) => {
    const next = new Set(selected);
    if (on) next.add(id);
    else next.delete(id);
    setSelected(next);
  };
  const allShown = shown.length > 0 && shown.every((row) => selected.has(row.__index));
  return (
    <div className="flex flex-col gap-3" data-import-grid>
      <div className="flex flex-wrap items-center justify-between gap-3">
        <Button
          variant="outline"
          size="sm"
          disabled={selected.size === 0}
          onClick={() => {
            onDelete(selected);
            setSelected(new Set());
          }}
        >
          {t.deleteSelected}
        </Button>
        <label className="flex items-center gap-2 text-sm">
          <input
            type="checkbox"
            role="switch"
            checked={onlyErrors}
            onChange={(event) => setOnlyErrors(event.target.checked)}
          />
          {t.onlyErrors}
        </label>
      </div>
      <VirtualRows
        label={t.title}
        count={shown.length}
        rowHeight={37}
        height={460}
        columnCount={fields.length + 1}
        empty={onlyErrors ? t.emptyFiltered : t.empty}
        header={
          <tr>
            <th scope="col" className="w-10 px-2 py-2">
              <input
                type="checkbox"
                aria-label="Bu sayfadaki tümünü seç"
                checked={allShown}
                onChange={(event) =>
                  setSelected(event.target.checked ? new Set(shown.map((row) => row.__index)) : new Set())
                }
              />
            </th>
            {fields.map((field) => (
              <th
                key={field.key}
                scope="col"
                title={field.description}
                className="px-2 py-2 text-left font-medium whitespace-nowrap"
              >
                {field.label}
              </th>
            ))}
          </tr>
        }
        row={(index) => {
          const row = shown[index]!;
          return (
            <tr key={row.__index} className="border-b border-app-border" aria-rowindex={index + 2}>
              <td className="px-2">
                <input
                  type="checkbox"
                  aria-label="Satırı seç"
                  checked={selected.has(row.__index)}
                  onChange={(event) => toggle(row.__index, event.target.checked)}
                />
              </td>
              {fields.map((field) => {
                const finding = row.__errors?.[field.key];
                const value = row[field.key];
                const label = `${field.label}, satır ${index + 1}`;
                return (
                  <td
                    key={field.key}
                    title={finding?.message}
                    className={cn('p-0', finding && tint[finding.level])}
                  >
                    {field.fieldType.type === 'checkbox' ? (
                      <input
                        type="checkbox"
                        role="switch"
                        aria-label={label}
                        className="mx-2"
                        checked={value === true}
                        onChange={(event) => onEdit(row.__index, field.key, event.target.checked)}
                      />
                    ) : field.fieldType.type === 'select' ? (
                      <select
                        aria-label={label}
                        className="h-8 w-full min-w-32 bg-transparent px-1"
                        value={typeof value === 'string' ? value : ''}
                        onChange={(event) => onEdit(row.__index, field.key, event.target.value || undefined)}
                      >
                        <option value="">{texts.matchStep.chooseValue}</option>
                        {field.fieldType.options.map((option) => (
                          <option key={option.value} value={option.value}>
                            {option.label}
                          </option>
                        ))}
                      </select>
                    ) : (
                      <TextCell
                        label={label}
                        value={typeof value === 'string' ? value : ''}
                        onCommit={(text) => onEdit(row.__index, field.key, text === '' ? undefined : text)}
                      />
                    )}
                    {finding ? <span className="sr-only">{finding.message}</span> : null}
                  </td>
                );
              })}
            </tr>
          );
        }}
      />
      <p className="text-sm text-app-muted">
        {rows.length} {t.noun}
      </p>
    </div>
  );
}
