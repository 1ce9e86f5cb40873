export {
  column,
  ACTIONS_COLUMN_ID,
  ACTIONS_HEADER,
  type BadgeColumnOptions,
  type ColumnAlign,
  type ColumnOptions,
  type CustomColumnOptions,
  type DateColumnOptions,
  type TableColumn,
} from './columns';
export {
  DataTable,
  DEFAULT_PAGE_SIZES,
  EMPTY_MESSAGE,
  ERROR_MESSAGE,
  type DataTableProps,
  type TableLayout,
} from './data-table';
export { RowActionsCell, visibleActions, type RowAction, type RowActions } from './row-actions';
export { SelectionBar, type TableSelection } from './selection-bar';
export { Pager } from './pager';
export { pagerItems, pageCount, pageSizeChoices, type PagerItem } from './pager-items';
export { distributeWidths, headerWidth, type WidthPlan, type WidthSpec } from './widths';
export { phoneDisplay } from './phone-display';
export { LoadError } from './load-error';
export { defaultRowId, mergeSelection, removeFromSelection } from './selection';
