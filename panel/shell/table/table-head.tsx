import type { RowData } from '@tanstack/react-table';
import { cn } from '@shell/ui';
import { ACTIONS_HEADER, type TableColumn } from './columns';
import { ALIGN_CLASS, PIN_HEAD_CLASS } from './table-cells';
import type { DataTableModel } from './use-data-table';
import { mergeSelection, removeFromSelection } from './selection';
import type { TableSelection } from './selection-bar';

export interface TableHeadProps<T extends RowData> {
  model: DataTableModel<T>;
  columns: readonly TableColumn<T>[];
  selection?: TableSelection<T>;
  hasActions: boolean;
  /** Some columns did not fit and are shown in each row's detail. */
  hasDetail: boolean;
  pin: boolean;
  cellPad: string;
  sticky: boolean;
}

/** The header row: select-all for the page, sortable headers and the actions column. */
export function TableHead<T extends RowData>(props: TableHeadProps<T>) {
  const { model, columns, selection, cellPad } = props;
  const { selectable, idAt } = model;
  return (
    <thead className={cn(props.sticky && 'sticky top-0 z-10', 'bg-zinc-50 dark:bg-zinc-900')}>
      {model.table.getHeaderGroups().map((group) => (
        <tr key={group.id} className="border-b border-app-border">
          {selection ? (
            <th scope="col" className={cellPad}>
              <input
                type="checkbox"
                aria-label="Bu sayfadaki tümünü seç"
                checked={model.allOnPage}
                disabled={selectable.length === 0 || model.reloading}
                onChange={(event) =>
                  selection.onChange(
                    event.target.checked
                      ? mergeSelection(selection.selected, selectable, idAt)
                      : removeFromSelection(selection.selected, selectable, idAt),
                  )
                }
              />
            </th>
          ) : null}
          {props.hasDetail ? (
            <th scope="col" className="px-1">
              <span className="sr-only">Ayrıntılar</span>
            </th>
          ) : null}
          {group.headers.map((header, i) => {
            const spec = columns[i]!;
            const sorted = header.column.getIsSorted();
            return (
              <th
                key={header.id}
                scope="col"
                title={spec.description}
                aria-sort={sorted ? (sorted === 'asc' ? 'ascending' : 'descending') : undefined}
                className={cn(cellPad, 'font-medium text-app-muted', ALIGN_CLASS[spec.align])}
              >
                {header.column.getCanSort() ? (
                  <button
                    type="button"
                    className="inline-flex items-center gap-1"
                    onClick={header.column.getToggleSortingHandler()}
                  >
                    {spec.header}
                    <span aria-hidden="true">{sorted === 'asc' ? '▲' : sorted === 'desc' ? '▼' : '↕'}</span>
                  </button>
                ) : (
                  spec.header
                )}
              </th>
            );
          })}
          {props.hasActions ? (
            <th
              scope="col"
              className={cn(cellPad, 'text-right font-medium text-app-muted', props.pin && PIN_HEAD_CLASS)}
            >
              {ACTIONS_HEADER}
            </th>
          ) : null}
        </tr>
      ))}
    </thead>
  );
}
