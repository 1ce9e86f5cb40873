import { useMemo, useState } from 'react';
import {
  createSortedRowModel,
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
import { DEFAULT_PAGE_SIZES, type DataTableProps } from './data-table-props';
import { pageCount } from './pager-items';
import { defaultRowId } from './selection';

const collator = new Intl.Collator('tr', { numeric: true, sensitivity: 'base' });

/** Texts in Turkish order; numbers, dates and booleans by value; empty values last. */
export function compareValues(a: unknown, b: unknown): number {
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

export type TableFeatures = typeof features;

function isPage<T>(data: DataTableProps<T>['data']): data is Page<T> {
  return Boolean(data) && !Array.isArray(data);
}

/**
 * The table's state apart from its markup: rows, sorting, server or client paging, loading phases and
 * selection by row id.
 */
export function useDataTable<T extends RowData>(props: DataTableProps<T>) {
  const { columns, data, list, selection, pageSizes = DEFAULT_PAGE_SIZES } = props;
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
  // New filters start the client pages again from the first.
  const applied = list?.applied;
  const [pagedFor, setPagedFor] = useState(applied);
  if (pagedFor !== applied) {
    setPagedFor(applied);
    setPagination((p) => ({ ...p, pageIndex: 0 }));
  }
  const pageSize = list ? list.limit : pageSizes === false ? Math.max(rows.length, 1) : pagination.pageSize;
  const idOf = props.rowId ?? defaultRowId;

  const sortable = !list;
  const defs = useMemo<ColumnDef<TableFeatures, T>[]>(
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

  const table = useTable<TableFeatures, T>({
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

  // A row's position among the loaded rows, for ids made from positions; -1 for a row selected on a
  // page that is no longer loaded.
  const positions = useMemo(() => new Map(rows.map((row, index) => [row, index])), [rows]);
  const idAt = (row: T) => idOf(row, positions.get(row) ?? -1);
  const pageRows = visible.map((r) => r.original);
  const selectable = selection ? pageRows.filter((row) => selection.isSelectable?.(row) ?? true) : [];
  const selectedIds = new Set(selection?.selected.map(idAt) ?? []);
  const allOnPage = selectable.length > 0 && selectable.every((row) => selectedIds.has(idAt(row)));

  return {
    table,
    rows,
    visible,
    sizes,
    page,
    count,
    pageSize,
    serverPaged,
    firstLoad,
    reloading,
    total,
    idAt,
    selectable,
    selectedIds,
    allOnPage,
    setClientPage: (target: number) => setPagination((p) => ({ ...p, pageIndex: target - 1 })),
    setClientSize: (limit: number) => setPagination({ pageIndex: 0, pageSize: limit }),
  };
}

export type DataTableModel<T extends RowData> = ReturnType<typeof useDataTable<T>>;
