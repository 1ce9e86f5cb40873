import { useRef, type ReactNode } from 'react';
import { useVirtualizer } from '@tanstack/react-virtual';

export interface VirtualRowsProps {
  count: number;
  rowHeight: number;
  height: number;
  header: ReactNode;
  row: (index: number) => ReactNode;
  label: string;
  columnCount: number;
  empty?: ReactNode;
}

/** A table body that draws only the rows in view, so thousands of rows scroll smoothly. */
export function VirtualRows({
  count,
  rowHeight,
  height,
  header,
  row,
  label,
  columnCount,
  empty,
}: VirtualRowsProps) {
  const scroller = useRef<HTMLDivElement>(null);
  // The virtualiser's functions are read fresh on every render here, never memoised.
  // eslint-disable-next-line react-hooks/incompatible-library
  const virtualizer = useVirtualizer({
    count,
    getScrollElement: () => scroller.current,
    estimateSize: () => rowHeight,
    overscan: 10,
    initialRect: { width: 1000, height },
  });
  const items = virtualizer.getVirtualItems();
  const before = items[0]?.start ?? 0;
  const after = virtualizer.getTotalSize() - (items[items.length - 1]?.end ?? 0);
  return (
    <div
      ref={scroller}
      tabIndex={0}
      role="region"
      aria-label={label}
      className="overflow-auto rounded border border-app-border"
      style={{ maxHeight: height }}
    >
      <table aria-label={label} aria-rowcount={count + 1} className="w-full border-collapse text-sm">
        <thead className="sticky top-0 z-10 bg-zinc-50 dark:bg-zinc-900">{header}</thead>
        <tbody>
          {count === 0 && empty ? (
            <tr>
              <td colSpan={columnCount} className="px-4 py-8 text-center text-app-muted">
                {empty}
              </td>
            </tr>
          ) : null}
          {before > 0 ? (
            <tr aria-hidden="true" style={{ height: before }}>
              <td colSpan={columnCount} />
            </tr>
          ) : null}
          {items.map((item) => row(item.index))}
          {after > 0 ? (
            <tr aria-hidden="true" style={{ height: after }}>
              <td colSpan={columnCount} />
            </tr>
          ) : null}
        </tbody>
      </table>
    </div>
  );
}
