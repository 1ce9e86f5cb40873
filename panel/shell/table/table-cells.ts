import type { ColumnAlign } from './columns';

/** Class names the head and the body share. */
export const cellPadding = (dense: boolean | undefined) => (dense ? 'px-3 py-1.5' : 'px-4 py-2.5');
export const PIN_CLASS = 'md:sticky md:right-0 bg-app-surface';
export const ALIGN_CLASS: Record<ColumnAlign, string> = {
  start: 'text-left',
  center: 'text-center',
  end: 'text-right',
};
/** The pinned header cell keeps the header row's own background. */
export const PIN_HEAD_CLASS = 'md:sticky md:right-0 bg-zinc-50 dark:bg-zinc-900';
