import type { ReactNode } from 'react';
import { Button } from '@shell/ui';

export interface TableSelection<T> {
  selected: readonly T[];
  onChange: (rows: T[]) => void;
  isSelectable?: (row: T) => boolean;
  noun?: string;
  hint?: ReactNode;
  actions?: (selected: readonly T[], clear: () => void) => ReactNode;
}

export function SelectionBar<T>({
  selection,
  disabled,
}: {
  selection: TableSelection<T>;
  disabled?: boolean;
}) {
  const count = selection.selected.length;
  if (count === 0) return null;
  const clear = () => selection.onChange([]);
  return (
    <section
      aria-label="Seçili kayıtlar"
      className="flex flex-wrap items-center gap-3 border-b border-app-border bg-primary-50 px-4 py-2 text-sm dark:bg-primary-950/40"
    >
      <h2 className="font-medium">Seçili kayıtlar</h2>
      <span role="status">
        {count} {selection.noun ?? 'kayıt'} seçildi
      </span>
      {selection.hint ? <span className="text-app-muted">{selection.hint}</span> : null}
      <div className="ml-auto flex flex-wrap items-center gap-2">
        <Button size="sm" variant="ghost" disabled={disabled} onClick={clear}>
          Seçimi Kaldır
        </Button>
        {selection.actions?.(selection.selected, clear)}
      </div>
    </section>
  );
}
