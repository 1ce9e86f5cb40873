import { useMemo, useState } from 'react';
import type { RowData } from '@tanstack/react-table';
import type { Page } from '@shell/api';
import { Card, Spinner, cn } from '@shell/ui';
import { DEFAULT_PAGE_SIZES, SELECT_WIDTH, type DataTableProps } from './data-table-props';
import { SelectionBar } from './selection-bar';
import { TableBody } from './table-body';
import { cellPadding } from './table-cells';
import { TableFooter } from './table-footer';
import { TableHead } from './table-head';
import { useDataTable, type DataTableModel } from './use-data-table';
import { ColumnChooser, useColumnChoice } from './column-chooser';
import { actionsCellWidth } from './row-actions';
import { usePermissionSet } from '@shell/permissions';
import { useColumnWidths, useScrollEdges } from './use-table-layout';

export { DEFAULT_PAGE_SIZES, type DataTableProps, type TableLayout } from './data-table-props';
export { EMPTY_MESSAGE, ERROR_MESSAGE } from './table-body';

/** The shared list table: server or client paging, widths, footer, states, row actions and selection. */
export function DataTable<T extends RowData>(allProps: DataTableProps<T>) {
  const choice = useColumnChoice(allProps.columns, allProps.columnsKey);
  const { selection, rowActions, layout = {} } = allProps;
  const permissions = usePermissionSet();
  const cellPad = cellPadding(layout.dense);
  const pageRows = useMemo(() => rowsOf(allProps.data), [allProps.data]);
  const actionsWidth = rowActions
    ? actionsCellWidth(rowActions, pageRows, permissions, layout.dense ? 24 : 32)
    : null;
  const { wrapRef, widths, fixed, kept } = useColumnWidths(
    choice.visible,
    actionsWidth,
    Boolean(selection),
    layout,
  );
  const columns = choice.visible.slice(0, kept);
  const folded = choice.visible.slice(kept);
  const props = { ...allProps, columns };
  const model = useDataTable(props);
  const [expanded, setExpanded] = useState<ReadonlySet<string>>(new Set());
  const toggleDetail = (id: string) =>
    setExpanded((current) => {
      const next = new Set(current);
      if (!next.delete(id)) next.add(id);
      return next;
    });
  const { edges, onScroll } = useScrollEdges(wrapRef);
  const { firstLoad, reloading } = model;
  const chooser = <ColumnChooser optional={choice.optional} shown={choice.shown} onToggle={choice.toggle} />;
  const hasChooser = choice.optional.length > 0;
  const pin = Boolean(rowActions) && layout.pinActions !== false;
  const scrolls = layout.maxHeight !== undefined;

  const content = (
    <div className="flex flex-col">
      {props.title || props.toolbar || hasChooser ? (
        <div className="flex flex-wrap items-center justify-between gap-3 px-4 py-3">
          <div className="flex items-center gap-2 text-base font-semibold">
            {props.title}
            {reloading ? <Spinner label="Yükleniyor" /> : null}
          </div>
          <div className="flex flex-wrap items-center gap-2">
            {hasChooser ? chooser : null}
            {props.toolbar}
          </div>
        </div>
      ) : null}
      {props.header}
      {props.filters}
      {selection ? <SelectionBar selection={selection} disabled={reloading} /> : null}
      <div
        ref={wrapRef}
        onScroll={(event) => onScroll(event.currentTarget)}
        // A table wider or taller than its box scrolls with the arrow keys once the box has focus.
        {...(scrolls || edges.left || edges.right
          ? { tabIndex: 0, role: 'region', 'aria-label': props.label }
          : {})}
        className={cn(
          'relative overflow-x-auto focus-visible:outline-2 focus-visible:outline-ring',
          scrolls && 'overflow-y-auto',
          edges.left && 'shadow-[inset_8px_0_8px_-8px_rgba(0,0,0,0.25)]',
          edges.right && 'shadow-[inset_-8px_0_8px_-8px_rgba(0,0,0,0.25)]',
        )}
        style={scrolls ? { maxHeight: layout.maxHeight } : undefined}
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
          <TableHead
            model={model}
            columns={columns}
            selection={selection}
            hasActions={Boolean(rowActions)}
            hasDetail={folded.length > 0}
            pin={pin}
            cellPad={cellPad}
            sticky={scrolls}
          />
          <TableBody
            model={model}
            columns={columns}
            selection={selection}
            rowActions={rowActions}
            onRowClick={props.onRowClick}
            error={props.error}
            onRetry={props.onRetry}
            empty={props.empty}
            pin={pin}
            cellPad={cellPad}
            folded={folded}
            expanded={expanded}
            onToggleDetail={toggleDetail}
            columnCount={
              columns.length + (rowActions ? 1 : 0) + (selection ? 1 : 0) + (folded.length > 0 ? 1 : 0)
            }
          />
        </table>
      </div>
      <DataTableFooter model={model} {...props} />
    </div>
  );
  return props.bare ? content : <Card className="overflow-hidden">{content}</Card>;
}

function rowsOf<T>(data: Page<T> | readonly T[] | undefined): readonly T[] {
  if (!data) return [];
  return Array.isArray(data) ? data : (data as Page<T>).results;
}

/** Page sizes, the sort order of a server list, the row count and the pager. */
function DataTableFooter<T extends RowData>({
  model,
  list,
  pageSizes = DEFAULT_PAGE_SIZES,
  sortSelect,
  noun,
}: DataTableProps<T> & { model: DataTableModel<T> }) {
  const { sizes, firstLoad, page, count, pageSize } = model;
  const showSizes =
    pageSizes !== false && (list ? true : model.rows.length > Math.min(...(sizes.length ? sizes : [10])));
  return (
    <TableFooter
      showSizes={showSizes && !firstLoad}
      sizes={sizes}
      limit={pageSize}
      onLimit={(limit) => (list ? list.setLimit(limit) : model.setClientSize(limit))}
      sort={sortSelect && list ? { value: list.sortBy, onChange: list.setSortBy } : undefined}
      total={noun && !firstLoad ? { count: model.total, noun } : undefined}
      pager={
        count > 1 && !firstLoad
          ? {
              page,
              count,
              onChange: (target) => (model.serverPaged ? list!.setPage(target) : model.setClientPage(target)),
            }
          : undefined
      }
      disabled={model.reloading}
    />
  );
}
