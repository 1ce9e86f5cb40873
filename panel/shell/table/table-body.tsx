import { useId, type ReactNode } from 'react';
import { flexRender, type Row, type RowData } from '@tanstack/react-table';
import { EmptyState, cn } from '@shell/ui';
import type { TableColumn } from './columns';
import type { DataTableProps } from './data-table-props';
import { RowActionsCell, type RowActions } from './row-actions';
import { mergeSelection, removeFromSelection } from './selection';
import type { TableSelection } from './selection-bar';
import { ALIGN_CLASS, PIN_CLASS } from './table-cells';
import type { DataTableModel, TableFeatures } from './use-data-table';
import { LoadError } from './load-error';

export const EMPTY_MESSAGE = 'Herhangi bir sonuç bulunamadı.';
export { ERROR_MESSAGE } from './load-error';

export interface TableBodyProps<T extends RowData> {
  model: DataTableModel<T>;
  columns: readonly TableColumn<T>[];
  selection?: TableSelection<T>;
  rowActions?: RowActions<T>;
  onRowClick?: (row: T) => void;
  error?: unknown;
  onRetry?: () => void;
  empty?: DataTableProps<T>['empty'];
  pin: boolean;
  cellPad: string;
  columnCount: number;
  /** Columns that did not fit: shown under a row when its detail is open. */
  folded: readonly TableColumn<T>[];
  expanded: ReadonlySet<string>;
  onToggleDetail: (rowId: string) => void;
}

/** Skeleton rows on the first load, the empty or error state, else the page's rows. */
export function TableBody<T extends RowData>(props: TableBodyProps<T>) {
  const { model, cellPad, columnCount } = props;
  if (model.firstLoad) {
    return (
      <tbody>
        {Array.from({ length: Math.min(model.pageSize, 10) }, (_, i) => (
          <tr key={`skeleton-${i}`} aria-hidden="true">
            {Array.from({ length: columnCount }, (__, j) => (
              <td key={j} className={cellPad}>
                <div className="h-4 animate-pulse rounded bg-zinc-200 motion-reduce:animate-none dark:bg-zinc-700" />
              </td>
            ))}
          </tr>
        ))}
      </tbody>
    );
  }
  if (model.visible.length === 0) {
    return (
      <tbody>
        <tr>
          <td colSpan={columnCount}>
            <NoRows error={props.error} onRetry={props.onRetry} empty={props.empty} />
          </td>
        </tr>
      </tbody>
    );
  }
  return (
    <tbody>
      {model.visible.map((row) => (
        <DataRow key={row.id} {...props} row={row} />
      ))}
    </tbody>
  );
}

function NoRows({
  error,
  onRetry,
  empty,
}: {
  error?: unknown;
  onRetry?: () => void;
  empty?: { icon?: ReactNode; message?: ReactNode; action?: ReactNode };
}) {
  if (error) return <LoadError onRetry={onRetry} />;
  return <EmptyState icon={empty?.icon} title={empty?.message ?? EMPTY_MESSAGE} action={empty?.action} />;
}

function DataRow<T extends RowData>({
  row: r,
  model,
  columns,
  selection,
  rowActions,
  onRowClick,
  pin,
  cellPad,
  folded,
  expanded,
  onToggleDetail,
  columnCount,
}: TableBodyProps<T> & { row: Row<TableFeatures, T> }) {
  const row = r.original;
  const isSelected = model.selectedIds.has(r.id);
  const canSelect = selection?.isSelectable?.(row) ?? true;
  const open = expanded.has(r.id);
  const detailId = `row-detail-${useId()}`;
  return (
    <>
      <tr
        aria-selected={selection ? isSelected : undefined}
        className={cn(
          'border-b border-app-border last:border-0',
          onRowClick && 'cursor-pointer hover:bg-zinc-50 dark:hover:bg-zinc-800/50',
        )}
        onClick={onRowClick ? () => onRowClick(row) : undefined}
      >
        {selection ? (
          <td
            className={cn(cellPad, isSelected && 'shadow-[inset_3px_0_0_var(--color-primary-600)]')}
            onClick={(event) => event.stopPropagation()}
          >
            <input
              type="checkbox"
              aria-label="Satırı seç"
              checked={isSelected}
              disabled={!canSelect || model.reloading}
              onChange={(event) =>
                selection.onChange(
                  event.target.checked
                    ? mergeSelection(selection.selected, [row], model.idAt)
                    : removeFromSelection(selection.selected, [row], model.idAt),
                )
              }
            />
          </td>
        ) : null}
        {folded.length > 0 ? (
          <td className="px-1 py-1" onClick={(event) => event.stopPropagation()}>
            <button
              type="button"
              aria-expanded={open}
              aria-controls={open ? detailId : undefined}
              aria-label="Ayrıntılar"
              title="Ayrıntılar"
              className="inline-flex size-7 items-center justify-center rounded-md text-app-muted hover:bg-zinc-100 focus-visible:outline-2 focus-visible:outline-ring dark:hover:bg-zinc-800"
              onClick={() => onToggleDetail(r.id)}
            >
              <span aria-hidden="true" className={cn('transition-transform', open && 'rotate-90')}>
                ▸
              </span>
            </button>
          </td>
        ) : null}
        {r.getAllCells().map((cell, i) => (
          <td
            key={cell.id}
            className={cn(cellPad, ALIGN_CLASS[columns[i]!.align], 'break-words', columns[i]!.className)}
          >
            {flexRender(cell.column.columnDef.cell, cell.getContext())}
          </td>
        ))}
        {rowActions ? (
          <td className={cn(cellPad, 'text-right', pin && PIN_CLASS)}>
            <RowActionsCell actions={rowActions} row={row} disabled={model.reloading} />
          </td>
        ) : null}
      </tr>
      {open && folded.length > 0 ? (
        <tr id={detailId} className="border-b border-app-border bg-zinc-50/60 dark:bg-zinc-900/40">
          <td colSpan={columnCount} className={cellPad}>
            <dl className="grid gap-x-6 gap-y-1 sm:grid-cols-2 lg:grid-cols-3">
              {folded.map((column) => (
                <div key={column.id} className="flex gap-2">
                  <dt className="font-medium text-app-muted">{column.header}:</dt>
                  <dd className="break-words">{column.cell(row, r.index)}</dd>
                </div>
              ))}
            </dl>
          </td>
        </tr>
      ) : null}
    </>
  );
}
