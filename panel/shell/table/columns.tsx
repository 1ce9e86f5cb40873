import type { ReactNode } from 'react';
import { formatDateAs, formatNumber, formatMoney, type DateFormatName } from '@shell/format';
import { Badge, type BadgeTone } from '@shell/ui';
import { phoneDisplay } from './phone-display';
import { headerWidth } from './widths';

export type ColumnAlign = 'start' | 'center' | 'end';

export interface TableColumn<T> {
  id: string;
  header: string;
  cell: (row: T, index: number) => ReactNode;
  /** Preferred and minimum width in px; never narrower than the header text. */
  width: number;
  minWidth: number;
  align: ColumnAlign;
  accessor?: (row: T) => unknown;
  /** Client-side sorting by clicking the header. */
  sortable?: boolean;
  empty?: string;
  className?: string;
  /** Tooltip of the header. */
  description?: string;
  /**
   * A less important column the user may show or hide in the table's column chooser: "shown" or "hidden"
   * at first. Without it the column is always shown.
   */
  optional?: ColumnVisibility;
}

export type ColumnVisibility = 'shown' | 'hidden';

export interface ColumnOptions<T> {
  id?: string;
  width?: number;
  minWidth?: number;
  align?: ColumnAlign;
  value?: (row: T) => unknown;
  sortable?: boolean;
  empty?: string;
  className?: string;
  description?: string;
  optional?: ColumnVisibility;
}

type Key<T> = Extract<keyof T, string> | (string & {});

function read<T>(row: T, key: string): unknown {
  return (row as Record<string, unknown> | null)?.[key];
}

const isEmpty = (value: unknown) => value === null || value === undefined || value === '';

function build<T>(
  key: string,
  header: string,
  defaults: { width: number; min: number | ((width: number) => number); align?: ColumnAlign },
  options: ColumnOptions<T>,
  render: (value: unknown, row: T, index: number) => ReactNode,
): TableColumn<T> {
  const width = options.width ?? defaults.width;
  const baseMin =
    options.minWidth ?? (typeof defaults.min === 'function' ? defaults.min(width) : defaults.min);
  const minWidth = Math.max(baseMin, headerWidth(header));
  const accessor = options.value ?? ((row: T) => read(row, key));
  const empty = options.empty ?? '';
  return {
    id: options.id ?? key,
    header,
    width: Math.max(width, minWidth),
    minWidth,
    align: options.align ?? defaults.align ?? 'start',
    accessor,
    sortable: options.sortable,
    empty,
    className: options.className,
    description: options.description,
    optional: options.optional,
    cell: (row, index) => {
      const value = accessor(row);
      if (isEmpty(value)) return empty;
      const shown = render(value, row, index);
      return shown === '' ? empty : shown;
    },
  };
}

const text = (value: unknown): ReactNode => {
  const shown = String(value);
  // An e-mail address may break after its at sign and nowhere else.
  const at = shown.indexOf('@');
  if (at > 0 && !/\s/.test(shown)) {
    return (
      <>
        {shown.slice(0, at + 1)}
        <wbr />
        {shown.slice(at + 1)}
      </>
    );
  }
  return shown;
};

export interface DateColumnOptions<T> extends ColumnOptions<T> {
  format?: DateFormatName | 'fromNow';
}

export interface BadgeColumnOptions<T> extends ColumnOptions<T> {
  badge: (row: T) => { tone: BadgeTone; text: string } | null;
}

export interface CustomColumnOptions<T> extends ColumnOptions<T> {
  render: (row: T, index: number) => ReactNode;
}

/** The column factories of every list screen. */
export const column = {
  text: <T,>(key: Key<T>, header: string, options: ColumnOptions<T> = {}) =>
    build<T>(key, header, { width: 180, min: (w) => Math.round(w * 0.75) }, options, text),
  number: <T,>(key: Key<T>, header: string, options: ColumnOptions<T> = {}) =>
    build<T>(key, header, { width: 120, min: 90, align: 'end' }, options, (v) => formatNumber(v)),
  /** A record's number ("Ödeme No."): digits as they are, never grouped like an amount (1013, not 1.013). */
  recordNo: <T,>(key: Key<T>, header: string, options: ColumnOptions<T> = {}) =>
    build<T>(key, header, { width: 90, min: 70 }, options, (v) => String(v)),
  money: <T,>(key: Key<T>, header: string, options: ColumnOptions<T> = {}) =>
    build<T>(key, header, { width: 140, min: 124, align: 'end' }, options, (v) => formatMoney(v)),
  date: <T,>(key: Key<T>, header: string, options: DateColumnOptions<T> = {}) =>
    build<T>(key, header, { width: 130, min: 110 }, options, (v) =>
      formatDateAs(v as string, options.format ?? 'date'),
    ),
  dateTime: <T,>(key: Key<T>, header: string, options: ColumnOptions<T> = {}) =>
    build<T>(key, header, { width: 160, min: 150 }, options, (v) => formatDateAs(v as string, 'dateTime')),
  phone: <T,>(key: Key<T>, header: string, options: ColumnOptions<T> = {}) =>
    build<T>(key, header, { width: 180, min: 148 }, options, (v) => phoneDisplay(v)),
  badge: <T,>(key: Key<T>, header: string, options: BadgeColumnOptions<T>) =>
    build<T>(
      key,
      header,
      { width: 140, min: (w) => Math.round(w * 0.85) },
      { ...options, value: options.value ?? ((row) => options.badge(row)?.text) },
      (_v, row) => {
        const badge = options.badge(row);
        return badge ? <Badge tone={badge.tone}>{badge.text}</Badge> : '';
      },
    ),
  custom: <T,>(id: string, header: string, options: CustomColumnOptions<T>) =>
    build<T>(
      id,
      header,
      { width: 180, min: (w) => Math.round(w * 0.8) },
      { value: options.value ?? (() => true), ...options },
      (_v, row, index) => options.render(row, index),
    ),
};

export const ACTIONS_COLUMN_ID = '__actions';
export const ACTIONS_HEADER = 'İşlemler';
export const ACTIONS_WIDTH = 110;
