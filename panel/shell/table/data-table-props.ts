import type { ReactNode } from 'react';
import type { Page } from '@shell/api';
import type { ListParams } from '@shell/lists';
import type { TableColumn } from './columns';
import type { RowActions } from './row-actions';
import type { TableSelection } from './selection-bar';

export interface TableLayout {
  width?: 'fixed' | 'auto';
  dense?: boolean;
  /** A scrolling body with a sticky header. */
  maxHeight?: number | string;
  pinActions?: boolean;
  /**
   * Columns that do not fit at their minimum widths move, from the last one, into a detail under each row
   * (opened by its "Ayrıntılar" toggle) instead of the table scrolling sideways.
   */
  foldColumns?: boolean;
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
  /** Names the list for remembering which optional columns the user shows (see `optional` on columns). */
  columnsKey?: string;
}

export const DEFAULT_PAGE_SIZES = [5, 10, 20, 50, 100] as const;
export const SELECT_WIDTH = 44;
