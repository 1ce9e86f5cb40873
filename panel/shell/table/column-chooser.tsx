import { useState } from 'react';
import * as Menu from '@radix-ui/react-dropdown-menu';
import { usePageOption } from '@shell/frame';
import {
  Button,
  DropdownMenu,
  DropdownMenuContent,
  DropdownMenuLabel,
  DropdownMenuTrigger,
  cn,
} from '@shell/ui';
import type { TableColumn } from './columns';

/**
 * The optional columns shown, from the user's stored choice: a comma-separated list of the optional
 * columns shown ("-" for none); the empty text means the user has not chosen and each column's own
 * default holds.
 */
export function shownOptional<T>(columns: readonly TableColumn<T>[], stored: string): Set<string> {
  const optional = columns.filter((column) => column.optional);
  if (stored === '') return new Set(optional.filter((c) => c.optional === 'shown').map((c) => c.id));
  const chosen = new Set(stored.split(','));
  return new Set(optional.filter((c) => chosen.has(c.id)).map((c) => c.id));
}

export function choiceText(shown: ReadonlySet<string>): string {
  return shown.size === 0 ? '-' : [...shown].sort().join(',');
}

/**
 * The columns a table shows, with the user's choice of its optional columns; remembered in this browser
 * under `storageKey`, else for the page's life only.
 */
export function useColumnChoice<T>(columns: readonly TableColumn<T>[], storageKey: string | undefined) {
  const [stored, setStored] = usePageOption<string>(`columns.${storageKey ?? ''}`, '');
  const [local, setLocal] = useState('');
  const text = storageKey ? stored : local;
  const shown = shownOptional(columns, text);
  const visible = columns.filter((column) => !column.optional || shown.has(column.id));
  const toggle = (id: string, on: boolean) => {
    const next = new Set(shown);
    if (on) next.add(id);
    else next.delete(id);
    (storageKey ? setStored : setLocal)(choiceText(next));
  };
  const optional = columns.filter((column) => column.optional);
  return { visible, optional, shown, toggle };
}

/** The "Sütunlar" menu: one checkbox per optional column. */
export function ColumnChooser<T>({
  optional,
  shown,
  onToggle,
}: {
  optional: readonly TableColumn<T>[];
  shown: ReadonlySet<string>;
  onToggle: (id: string, on: boolean) => void;
}) {
  if (optional.length === 0) return null;
  return (
    <DropdownMenu>
      <DropdownMenuTrigger asChild>
        <Button variant="outline" size="sm">
          Sütunlar
        </Button>
      </DropdownMenuTrigger>
      <DropdownMenuContent align="end">
        <DropdownMenuLabel>Gösterilecek sütunlar</DropdownMenuLabel>
        {optional.map((column) => (
          <Menu.CheckboxItem
            key={column.id}
            checked={shown.has(column.id)}
            onCheckedChange={(checked) => onToggle(column.id, checked === true)}
            // The menu stays open so that several columns can be chosen at once.
            onSelect={(event) => event.preventDefault()}
            className={cn(
              'flex cursor-default items-center gap-2 rounded px-2 py-1.5 outline-none select-none',
              'data-[highlighted]:bg-zinc-100 dark:data-[highlighted]:bg-zinc-800',
            )}
          >
            <span
              aria-hidden="true"
              className={cn(
                'inline-flex size-4 items-center justify-center rounded border border-app-border text-[10px]',
                shown.has(column.id) && 'border-primary-600 bg-primary-600 text-white',
              )}
            >
              {shown.has(column.id) ? '✓' : ''}
            </span>
            {column.header}
          </Menu.CheckboxItem>
        ))}
      </DropdownMenuContent>
    </DropdownMenu>
  );
}
