import { useEffect, useMemo, useState, type ReactNode } from 'react';
import {
  createSortedRowModel,
  flexRender,
  rowSortingFeature,
  sortFn_basic,
  sortFn_datetime,
  tableFeatures,
  useTable,
  type ColumnDef,
  type RowData,
  type SortingState,
} from '@tanstack/react-table';
import type { Page } from '@shell/api';
import type { ListParams } from '@shell/lists';
import { Button, Card, EmptyState, Spinner, cn } from '@shell/ui';
import { ACTIONS_HEADER, ACTIONS_WIDTH, type TableColumn } from './columns';
import { RowActionsCell, type RowActions } from './row-actions';
import { defaultRowId, mergeSelection, removeFromSelection } from './selection';
import { SelectionBar, type TableSelection } from './selection-bar';
import { TableFooter } from './table-footer';
import { pageCount } from './pager-items';
import { useAvailableWidth } from './use-available-width';
import { distributeWidths } from './widths';

export const DEFAULT_PAGE_SIZES = [5, 10, 20, 50, 100] as const;
export const EMPTY_MESSAGE = 'Herhangi bir sonuç bulunamadı.';
export const ERROR_MESSAGE = 'Bir şeyler ters gitti.';

export interface TableLayout {
  width?: 'fixed' | 'auto';
  dense?: boolean;
  /** A scrolling body with a sticky header. */
  maxHeight?: number | string;
  pinActions?: boolean;
}

export interface DataTableProps<T> {
  columns: readonly TableColumn<T>[];
  data: Page<T> | readonly T[] | undefined;
  // The table reads only the shared keys of any list.
  list?: ListParams<any>; // eslint-disable-line @typescript-eslint/no-explicit-any
  isLoading?: boolean;
  isFetching?: boolean;
  error?: unknown;
  onRetry?: () => void;
  noun?: string;
  title?: ReactNode;
  toolbar?: ReactNode;
  header?: ReactNode;
  filters?: ReactNode;
  empty?: { icon?: ReactNode; message?: ReactNode; action?: ReactNode };
  rowActions?: RowActions<T>;
  selection?: TableSelection<T>;
  pageSizes?: readonly number[] | false;
  sortSelect?: boolean;
  rowId?: (row: T, index: number) => string;
  onRowClick?: (row: T) => void;
  layout?: TableLayout;
  bare?: boolean;
  /** Accessible name of the table itself. */
  label?: string;
}

const SELECT_WIDTH = 44;

const collator = new Intl.Collator('tr', { numeric: true, sensitivity: 'base' });

/** Texts in Turkish order; numbers, dates and booleans by value; empty values last. */
function compareValues(a: unknown, b: unknown): number {
  const emptyA = a === null || a === undefined || a === '';
  const emptyB = b === null || b === undefined || b === '';
  if (emptyA || emptyB) return emptyA === emptyB ? 0 : emptyA ? 1 : -1;
  if (typeof a === 'number' && typeof b === 'number') return a - b;
  if (a instanceof Date && b instanceof Date) return a.getTime() - b.getTime();
  return collator.compare(String(a), String(b));
}

const features = tableFeatures({
  rowSortingFeature,
  sortedRowModel: createSortedRowModel(),
  sortFns: { basic: sortFn_basic, datetime: sortFn_datetime },
});

function isPage<T>(data: DataTableProps<T>['data']): data is Page<T> {
  return Boolean(data) && !Array.isArray(data);
}

/** The shared list table: server or client paging, widths, footer, states, row actions and selection. */
export function DataTable<T extends RowData>(props: DataTableProps<T>) {
  const { columns, data, list, selection, rowActions, layout = {}, pageSizes = DEFAULT_PAGE_SIZES } = props;
  const envelope = isPage(data) ? data : undefined;
  const rows = useMemo<T[]>(
    () => (envelope ? envelope.results : ((data as readonly T[] | undefined) ?? [])) as T[],
    [data, envelope],
  );
  const serverPaged = Boolean(list && envelope);
  const sizes = pageSizes === false ? [] : pageSizes;
  const clientSize = sizes.includes(10) ? 10 : (sizes[0] ?? 10);
  const [sorting, setSorting] = useState<SortingState>([]);
  const [pagination, setPagination] = useState({ pageIndex: 0, pageSize: clientSize });
  const applied = list?.applied;
  useEffect(() => setPagination((p) => ({ ...p, pageIndex: 0 })), [applied]);
  const pageSize = list ? list.limit : pageSizes === false ? Math.max(rows.length, 1) : pagination.pageSize;
  const idOf = props.rowId ?? defaultRowId;

  const sortable = !list;
  const defs = useMemo<ColumnDef<typeof features, T>[]>(
    () =>
      columns.map((c) => ({
        id: c.id,
        accessorFn: (row: T) => (c.accessor ? c.accessor(row) : null),
        header: c.header,
        enableSorting: Boolean(c.sortable) && sortable,
        sortFn: (a, b, id) => compareValues(a.getValue(id), b.getValue(id)),
        cell: (ctx) => c.cell(ctx.row.original, ctx.row.index),
      })),
    [columns, sortable],
  );

  const table = useTable<typeof features, T>({
    features,
    data: rows,
    columns: defs,
    state: { sorting },
    onSortingChange: setSorting,
    sortDescFirst: false,
    getRowId: (row: T, index: number) => idOf(row, index),
  });

  const page = serverPaged ? list!.page : pagination.pageIndex + 1;
  const count = serverPaged
    ? pageCount(envelope!.totalPages, envelope!.totalResults, list!.limit)
    : Math.max(1, Math.ceil(rows.length / pageSize));
  const sortedRows = table.getRowModel().rows;
  const visible = serverPaged
    ? sortedRows
    : sortedRows.slice((page - 1) * pageSize, (page - 1) * pageSize + pageSize);
  const firstLoad = Boolean(props.isLoading) && rows.length === 0 && (!list || list.applied !== null);
  const reloading = Boolean(props.isFetching) && !firstLoad;
  const total = envelope ? envelope.totalResults : rows.length;

  const [wrapRef, available] = useAvailableWidth<HTMLDivElement>();
  const specs = [
    ...columns.map((c) => ({ preferred: c.width, min: c.minWidth })),
    ...(rowActions ? [{ preferred: ACTIONS_WIDTH, min: ACTIONS_WIDTH }] : []),
  ];
  const fixed = (layout.width ?? 'fixed') === 'fixed';
  const plan = distributeWidths(specs, Math.max(0, available - (selection ? SELECT_WIDTH : 0)));
  const widths = fixed && available > 0 ? plan.widths : specs.map((s) => s.preferred);
  const [edges, setEdges] = useState({ left: false, right: false });
  const onScroll = (element: HTMLDivElement) => {
    const left = element.scrollLeft > 0;
    const right = element.scrollLeft + element.clientWidth < element.scrollWidth - 1;
    if (left !== edges.left || right !== edges.right) setEdges({ left, right });
  };
  useEffect(() => {
    if (wrapRef.current) onScroll(wrapRef.current);
  });

  const pageRows = visible.map((r) => r.original);
  const selectable = selection ? pageRows.filter((row) => selection.isSelectable?.(row) ?? true) : [];
  const idAt = (row: T) => idOf(row, rows.indexOf(row));
  const selectedIds = new Set(selection?.selected.map(idAt) ?? []);
  const allOnPage = selectable.length > 0 && selectable.every((row) => selectedIds.has(idAt(row)));
  const cellPad = layout.dense ? 'px-3 py-1.5' : 'px-4 py-2.5';
  const pin = rowActions && layout.pinActions !== false;
  const pinClass = 'md:sticky md:right-0 bg-app-surface';
  const align = { start: 'text-left', center: 'text-center', end: 'text-right' } as const;
  const columnCount = columns.length + (rowActions ? 1 : 0) + (selection ? 1 : 0);

  let body: ReactNode;
  if (firstLoad) {
    body = Array.from({ length: Math.min(pageSize, 10) }, (_, i) => (
      <tr key={`skeleton-${i}`} aria-hidden="true">
        {Array.from({ length: columnCount }, (__, j) => (
          <td key={j} className={cellPad}>
            <div className="h-4 animate-pulse rounded bg-zinc-200 motion-reduce:animate-none dark:bg-zinc-700" />
          </td>
        ))}
      </tr>
    ));
  } else if (visible.length === 0) {
    const message = props.error ? (
      <EmptyState
        title={ERROR_MESSAGE}
        action={
          props.onRetry ? (
            <Button variant="outline" size="sm" onClick={props.onRetry}>
              Tekrar Dene
            </Button>
          ) : null
        }
      />
    ) : (
      <EmptyState
        icon={props.empty?.icon}
        title={props.empty?.message ?? EMPTY_MESSAGE}
        action={props.empty?.action}
      />
    );
    body = (
      <tr>
        <td colSpan={columnCount}>{message}</td>
      </tr>
    );
  } else {
    body = visible.map((r) => {
      const row = r.original;
      const isSelected = selectedIds.has(r.id);
      const canSelect = selection?.isSelectable?.(row) ?? true;
      return (
        <tr
          key={r.id}
          aria-selected={selection ? isSelected : undefined}
          className={cn(
            'border-b border-app-border last:border-0',
            props.onRowClick && 'cursor-pointer hover:bg-zinc-50 dark:hover:bg-zinc-800/50',
          )}
          onClick={props.onRowClick ? () => props.onRowClick!(row) : undefined}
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
                disabled={!canSelect || reloading}
                onChange={(event) =>
                  selection.onChange(
                    event.target.checked
                      ? mergeSelection(selection.selected, [row], idAt)
                      : removeFromSelection(selection.selected, [row], idAt),
                  )
                }
              />
            </td>
          ) : null}
          {r.getAllCells().map((cell, i) => (
            <td
              key={cell.id}
              className={cn(cellPad, align[columns[i]!.align], 'break-words', columns[i]!.className)}
            >
              {flexRender(cell.column.columnDef.cell, cell.getContext())}
            </td>
          ))}
          {rowActions ? (
            <td className={cn(cellPad, 'text-right', pin && pinClass)}>
              <RowActionsCell actions={rowActions} row={row} disabled={reloading} />
            </td>
          ) : null}
        </tr>
      );
    });
  }

  const showSizes =
    pageSizes !== false && (list ? true : rows.length > Math.min(...(sizes.length ? sizes : [10])));
  const footer = (
    <TableFooter
      showSizes={showSizes && !firstLoad}
      sizes={sizes}
      limit={pageSize}
      onLimit={(limit) => (list ? list.setLimit(limit) : setPagination({ pageIndex: 0, pageSize: limit }))}
      sort={props.sortSelect && list ? { value: list.sortBy, onChange: list.setSortBy } : undefined}
      total={props.noun && !firstLoad ? { count: total, noun: props.noun } : undefined}
      pager={
        count > 1 && !firstLoad
          ? {
              page,
              count,
              onChange: (target) =>
                serverPaged ? list!.setPage(target) : setPagination((p) => ({ ...p, pageIndex: target - 1 })),
            }
          : undefined
      }
      disabled={reloading}
    />
  );

  const content = (
    <div className="flex flex-col">
      {props.title || props.toolbar ? (
        <div className="flex flex-wrap items-center justify-between gap-3 px-4 py-3">
          <div className="flex items-center gap-2 text-base font-semibold">
            {props.title}
            {reloading ? <Spinner label="Yükleniyor" /> : null}
          </div>
          {props.toolbar}
        </div>
      ) : null}
      {props.header}
      {props.filters}
      {selection ? <SelectionBar selection={selection} disabled={reloading} /> : null}
      <div
        ref={wrapRef}
        onScroll={(event) => onScroll(event.currentTarget)}
        className={cn(
          'relative overflow-x-auto',
          layout.maxHeight !== undefined && 'overflow-y-auto',
          edges.left && 'shadow-[inset_8px_0_8px_-8px_rgba(0,0,0,0.25)]',
          edges.right && 'shadow-[inset_-8px_0_8px_-8px_rgba(0,0,0,0.25)]',
        )}
        style={layout.maxHeight !== undefined ? { maxHeight: layout.maxHeight } : undefined}
      >
        <table
          aria-label={props.label}
          aria-busy={firstLoad || reloading || undefined}
          className={cn('w-full border-collapse text-sm', fixed && 'table-fixed', reloading && 'opacity-60')}
        >
          <colgroup>
            {selection ? <col style={{ width: SELECT_WIDTH }} /> : null}
            {widths.map((width, i) => (
              <col key={i} style={{ width }} />
            ))}
          </colgroup>
          <thead
            className={cn(
              layout.maxHeight !== undefined && 'sticky top-0 z-10',
              'bg-zinc-50 dark:bg-zinc-900',
            )}
          >
            {table.getHeaderGroups().map((group) => (
              <tr key={group.id} className="border-b border-app-border">
                {selection ? (
                  <th scope="col" className={cellPad}>
                    <input
                      type="checkbox"
                      aria-label="Bu sayfadaki tümünü seç"
                      checked={allOnPage}
                      disabled={selectable.length === 0 || reloading}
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
                {group.headers.map((header, i) => {
                  const spec = columns[i]!;
                  const sorted = header.column.getIsSorted();
                  return (
                    <th
                      key={header.id}
                      scope="col"
                      title={spec.description}
                      aria-sort={sorted ? (sorted === 'asc' ? 'ascending' : 'descending') : undefined}
                      className={cn(cellPad, 'font-medium text-app-muted', align[spec.align])}
                    >
                      {header.column.getCanSort() ? (
                        <button
                          type="button"
                          className="inline-flex items-center gap-1"
                          onClick={header.column.getToggleSortingHandler()}
                        >
                          {spec.header}
                          <span aria-hidden="true">
                            {sorted === 'asc' ? '▲' : sorted === 'desc' ? '▼' : '↕'}
                          </span>
                        </button>
                      ) : (
                        spec.header
                      )}
                    </th>
                  );
                })}
                {rowActions ? (
                  <th
                    scope="col"
                    className={cn(cellPad, 'text-right font-medium text-app-muted', pin && pinClass)}
                  >
                    {ACTIONS_HEADER}
                  </th>
                ) : null}
              </tr>
            ))}
          </thead>
          <tbody>{body}</tbody>
        </table>
      </div>
      {footer}
    </div>
  );
  return props.bare ? content : <Card className="overflow-hidden">{content}</Card>;
}
