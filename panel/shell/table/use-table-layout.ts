import { useEffect, useState, type RefObject } from 'react';
import { ACTIONS_WIDTH, type TableColumn } from './columns';
import { SELECT_WIDTH, type TableLayout } from './data-table-props';
import { useAvailableWidth } from './use-available-width';
import { distributeWidths } from './widths';

/** Column widths spread over the width the table has, or the preferred ones in an auto layout. */
export function useColumnWidths<T>(
  columns: readonly TableColumn<T>[],
  hasActions: boolean,
  hasSelection: boolean,
  layout: TableLayout,
) {
  const [wrapRef, available] = useAvailableWidth<HTMLDivElement>();
  const specs = [
    ...columns.map((c) => ({ preferred: c.width, min: c.minWidth })),
    ...(hasActions ? [{ preferred: ACTIONS_WIDTH, min: ACTIONS_WIDTH }] : []),
  ];
  const fixed = (layout.width ?? 'fixed') === 'fixed';
  const plan = distributeWidths(specs, Math.max(0, available - (hasSelection ? SELECT_WIDTH : 0)));
  const widths = fixed && available > 0 ? plan.widths : specs.map((s) => s.preferred);
  return { wrapRef, widths, fixed };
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
