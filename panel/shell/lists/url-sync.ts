import { deepEqual } from './deep-equal';
import type { ListValues } from './list-state';

/** Converts one address value like the default it replaces; undefined when it does not convert. */
export function convertLike(sample: unknown, text: string): unknown {
  if (typeof sample === 'number') {
    if (text.trim() === '') return undefined;
    const n = Number(text);
    return Number.isFinite(n) ? n : undefined;
  }
  if (typeof sample === 'boolean') {
    if (text === 'true' || text === '1') return true;
    if (text === 'false' || text === '0') return false;
    return undefined;
  }
  return text;
}

/** The mirrored keys as the address holds them; absent keys fall back to `fallback`. */
export function readMirrored<T extends ListValues>(
  query: URLSearchParams,
  defaults: T,
  keys: readonly string[],
  fallback: Partial<T> = {},
): Partial<T> {
  const values: Record<string, unknown> = {};
  for (const key of keys) {
    const sample = defaults[key];
    if (Array.isArray(sample)) {
      const all = query.getAll(key);
      if (all.length === 0) {
        if (key in fallback) values[key] = fallback[key];
        continue;
      }
      values[key] = all.map((text) => convertLike(sample[0], text)).filter((v) => v !== undefined);
      continue;
    }
    const all = query.getAll(key);
    const converted = all.length > 0 ? convertLike(sample, all[all.length - 1]!) : undefined;
    if (converted !== undefined) values[key] = converted;
    else if (key in fallback) values[key] = fallback[key];
  }
  return values as Partial<T>;
}

function written(value: unknown): string | undefined {
  if (typeof value === 'string') return value;
  if (typeof value === 'number') return Number.isFinite(value) ? String(value) : undefined;
  if (typeof value === 'boolean') return value ? 'true' : 'false';
  if (value instanceof Date) return Number.isNaN(value.getTime()) ? undefined : value.toISOString();
  return undefined;
}

/** The address query with every mirrored key rewritten from the applied values; defaults are left out. */
export function writeMirrored<T extends ListValues>(
  query: URLSearchParams,
  applied: T,
  defaults: T,
  keys: readonly string[],
): URLSearchParams {
  const next = new URLSearchParams(query);
  for (const key of keys) {
    next.delete(key);
    const value = applied[key];
    if (deepEqual(value, defaults[key])) continue;
    for (const item of Array.isArray(value) ? value : [value]) {
      const text = written(item);
      if (text !== undefined) next.append(key, text);
    }
  }
  return next;
}

/** `?a=1` form of a query, empty text when there is nothing. */
export function searchText(query: URLSearchParams): string {
  const text = query.toString();
  return text === '' ? '' : `?${text}`;
}
