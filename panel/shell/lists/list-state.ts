import { deepEqual } from './deep-equal';

export type ListValue = string | number | boolean | Date | null | undefined | readonly unknown[];
export type ListValues = Record<string, unknown>;

export interface ListState<T extends ListValues> {
  draft: T;
  /** What the query uses; null until first applied when the screen asks for that. */
  applied: T | null;
}

export interface ListConfig {
  mode: 'manual' | 'auto';
  autoKeys: ReadonlySet<string>;
  debounceKeys: ReadonlySet<string>;
}

/** What the hook must do with its debounce timer after a transition. */
export type DebounceAction = 'none' | 'restart' | 'cancel';

export interface Transition<T extends ListValues> {
  state: ListState<T>;
  debounce: DebounceAction;
}

export const SORT_VALUES = ['', 'asc', 'desc'] as const;
export type SortBy = (typeof SORT_VALUES)[number];

/** Reads the shared keys the way every list does: a bad page or limit falls back to 1 and 10. */
export function readPage(value: unknown): number {
  const n = typeof value === 'number' ? value : Number(value);
  return Number.isFinite(n) && n >= 1 ? Math.floor(n) : 1;
}

export function readLimit(value: unknown): number {
  const n = typeof value === 'number' ? value : Number(value);
  return Number.isFinite(n) && n >= 1 ? Math.floor(n) : 10;
}

export function readSortBy(value: unknown): SortBy {
  return value === 'asc' || value === 'desc' ? value : '';
}

/** The changes that actually differ from the draft. */
export function changedKeys<T extends ListValues>(draft: T, changes: Partial<T>): (keyof T & string)[] {
  return Object.keys(changes).filter((key) => !deepEqual(draft[key], changes[key])) as (keyof T & string)[];
}

/** Makes the draft the applied value on page 1; equal values keep the current object. */
export function applyDraft<T extends ListValues>(state: ListState<T>): ListState<T> {
  const next = 'page' in state.draft ? ({ ...state.draft, page: 1 } as T) : state.draft;
  const applied = state.applied && deepEqual(state.applied, next) ? state.applied : next;
  return { draft: next, applied };
}

function appliesAtOnce(key: string, config: ListConfig): boolean {
  if (config.debounceKeys.has(key)) return false;
  return config.mode === 'auto' || config.autoKeys.has(key);
}

/** One change of list parameters: what is drafted, what is applied and what the debounce does. */
export function patchState<T extends ListValues>(
  state: ListState<T>,
  changes: Partial<T>,
  config: ListConfig,
): Transition<T> {
  const keys = changedKeys(state.draft, changes);
  if (keys.length === 0) return { state, debounce: 'none' };
  const picked: Partial<T> = {};
  for (const key of keys) picked[key] = changes[key];
  const draft = { ...state.draft, ...picked } as T;
  if (state.applied === null) return { state: { draft, applied: null }, debounce: 'none' };

  if (keys.some((key) => appliesAtOnce(key, config))) {
    if (keys.length === 1 && keys[0] === 'page') {
      return { state: { draft, applied: { ...state.applied, page: draft.page } }, debounce: 'none' };
    }
    return { state: applyDraft({ draft, applied: state.applied }), debounce: 'cancel' };
  }
  if (keys.some((key) => config.debounceKeys.has(key))) {
    return { state: { draft, applied: state.applied }, debounce: 'restart' };
  }
  return { state: { draft, applied: state.applied }, debounce: 'none' };
}

/** True when nothing is applied yet or the draft differs from the applied values. */
export function isDirty<T extends ListValues>(state: ListState<T>): boolean {
  return state.applied === null || !deepEqual(state.draft, state.applied);
}
