import { useEffect, useState, type RefObject } from 'react';
import { ACTIONS_WIDTH, type TableColumn } from './columns';
import { SELECT_WIDTH, type TableLayout } from './data-table-props';
import { useAvailableWidth } from './use-available-width';
import { DETAIL_TOGGLE_WIDTH, distributeWidths, keptColumns } from './widths';

/**
 * Column widths spread over the width the table has, or the preferred ones in an auto layout. In a fixed
 * layout the columns that do not fit even at their minimum widths move into a row detail (`kept` says how
 * many stay), so that the table never scrolls sideways for its main columns.
 */
export function useColumnWidths<T>(
  allColumns: readonly TableColumn<T>[],
  actionsWidth: number | null,
  hasSelection: boolean,
  layout: TableLayout,
) {
  const [wrapRef, available] = useAvailableWidth<HTMLDivElement>();
  const fixed = (layout.width ?? 'fixed') === 'fixed';
  const actions = actionsWidth === null ? 0 : Math.max(ACTIONS_WIDTH, actionsWidth);
  const selectWidth = hasSelection ? SELECT_WIDTH : 0;
  const kept =
    fixed && layout.foldColumns === true
      ? keptColumns(
          allColumns.map((c) => c.minWidth),
          actions + selectWidth,
          available,
        )
      : allColumns.length;
  const folds = kept < allColumns.length;
  const columns = allColumns.slice(0, kept);
  const specs = [
    ...(folds ? [{ preferred: DETAIL_TOGGLE_WIDTH, min: DETAIL_TOGGLE_WIDTH }] : []),
    ...columns.map((c) => ({ preferred: c.width, min: c.minWidth })),
    ...(actionsWidth !== null ? [{ preferred: actions, min: actions }] : []),
  ];
  const plan = distributeWidths(specs, Math.max(0, available - selectWidth));
  const widths = fixed && available > 0 ? plan.widths : specs.map((s) => s.preferred);
  return { wrapRef, widths, fixed, kept };
}

/** Which sides of a horizontally scrolling element hide content, for the edge shadows. */
export function useScrollEdges(wrapRef: RefObject<HTMLDivElement | null>) {
  const [edges, setEdges] = useState({ left: false, right: false });
  const onScroll = (element: HTMLDivElement) => {
    const left = element.scrollLeft > 0;
    const right = element.scrollLeft + element.clientWidth < element.scrollWidth - 1;
    if (left !== edges.left || right !== edges.right) setEdges({ left, right });
  };
  // Content and widths change without a scroll event; measure after every render.
  useEffect(() => {
    if (wrapRef.current) onScroll(wrapRef.current);
  });
  return { edges, onScroll };
}
