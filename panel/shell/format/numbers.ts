const LOCALE = 'tr-TR';
export const CURRENCY_SYMBOL = '₺';

/** A finite number, or a text that reads in full as one (decimal point, no grouping); else null. */
export function toNumber(value: unknown): number | null {
  if (typeof value === 'number') return Number.isFinite(value) ? value : null;
  if (typeof value !== 'string') return null;
  const text = value.trim();
  if (text === '' || !/^[+-]?(\d+\.?\d*|\.\d+)(e[+-]?\d+)?$/i.test(text)) return null;
  const number = Number(text);
  return Number.isFinite(number) ? number : null;
}

const formatters = new Map<string, Intl.NumberFormat>();

function numberFormatter(min: number, max: number): Intl.NumberFormat {
  const key = `${min}:${max}`;
  let formatter = formatters.get(key);
  if (!formatter) {
    formatter = new Intl.NumberFormat(LOCALE, { minimumFractionDigits: min, maximumFractionDigits: max });
    formatters.set(key, formatter);
  }
  return formatter;
}

export interface NumberFormatOptions {
  /** Fewest fraction digits (default 0). */
  min?: number;
  /** Most fraction digits (default 3, raised to `min` when smaller). */
  max?: number;
  /** What a value that is not a number gives (default the empty text). */
  empty?: string;
}

/** "1.234,5": Turkish grouping and decimal comma. */
export function formatNumber(
  value: unknown,
  { min = 0, max = 3, empty = '' }: NumberFormatOptions = {},
): string {
  const number = toNumber(value);
  if (number === null) return empty;
  return numberFormatter(min, Math.max(max, min)).format(number);
}

export interface MoneyFormatOptions {
  /** The currency sign after the amount (default "₺"); an empty text or false leaves it out. */
  symbol?: string | false;
  /** What a value that is not a number gives (default the empty text). */
  empty?: string;
}

const withSymbol = (text: string, symbol: string | false) => (symbol ? `${text} ${symbol}` : text);

/** "1.250,50 ₺": always two fraction digits. */
export function formatMoney(
  value: unknown,
  { symbol = CURRENCY_SYMBOL, empty = '' }: MoneyFormatOptions = {},
): string {
  const number = toNumber(value);
  if (number === null) return empty;
  return withSymbol(numberFormatter(2, 2).format(number), symbol);
}

let compactFormatter: Intl.NumberFormat | null = null;

/** "1,3 Mn ₺": compact notation with at most one fraction digit. */
export function formatCompactMoney(
  value: unknown,
  { symbol = CURRENCY_SYMBOL, empty = '' }: MoneyFormatOptions = {},
): string {
  const number = toNumber(value);
  if (number === null) return empty;
  compactFormatter ??= new Intl.NumberFormat(LOCALE, { notation: 'compact', maximumFractionDigits: 1 });
  return withSymbol(compactFormatter.format(number).replace(/\s/g, ' '), symbol);
}

/** "%12,5": the Turkish order, percent sign first, with exactly `digits` fraction digits. */
export function formatPercent(value: unknown, digits = 0, empty = ''): string {
  const number = toNumber(value);
  if (number === null) return empty;
  return `%${numberFormatter(digits, digits).format(number)}`;
}

/** A count shown to the user: the number when it is above 0, else 0. */
export function nonNegativeCount(value: unknown): number {
  const number = toNumber(value);
  return number !== null && number > 0 ? number : 0;
}

const SIZE_UNITS = ['B', 'KB', 'MB', 'GB', 'TB'] as const;

/** A byte count with its unit, in 1024 steps: "512 B", "21 KB", "1,5 MB"; one decimal below ten units. */
export function formatFileSize(value: unknown, empty = ''): string {
  const bytes = toNumber(value);
  if (bytes === null || bytes < 0) return empty;
  let size = bytes;
  let unit = 0;
  while (size >= 1024 && unit < SIZE_UNITS.length - 1) {
    size /= 1024;
    unit += 1;
  }
  const digits = unit === 0 || size >= 10 ? 0 : 1;
  return `${formatNumber(size, { min: 0, max: digits })} ${SIZE_UNITS[unit]}`;
}
