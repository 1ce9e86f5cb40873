import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState } from 'react';
import { useLocation, useNavigate } from 'react-router';
import { deepEqual } from './deep-equal';
import {
  applyDraft,
  isDirty,
  patchState,
  readLimit,
  readPage,
  readSortBy,
  type ListConfig,
  type ListState,
  type ListValues,
  type SortBy,
} from './list-state';
import { readMirrored, searchText, writeMirrored } from './url-sync';

export interface ListParamsOptions<T extends ListValues> {
  defaults: T;
  apply?: 'manual' | 'auto';
  autoKeys?: readonly (keyof T & string)[];
  debounceKeys?: readonly (keyof T & string)[];
  debounceMs?: number;
  initialApply?: boolean;
  resetValues?: T;
  urlSync?: boolean | readonly (keyof T & string)[];
  urlMode?: 'replace' | 'push';
}

export interface ListParams<T extends ListValues> {
  draft: T;
  applied: T | null;
  isDirty: boolean;
  /** A debounced change is waiting to be applied. */
  isPending: boolean;
  set<K extends keyof T & string>(key: K, value: T[K]): void;
  patch(changes: Partial<T>): void;
  /** Applies the draft; answers false when the applied values stayed the same object. */
  apply(): boolean;
  reset(): void;
  page: number;
  limit: number;
  sortBy: SortBy;
  setPage(page: number): void;
  setLimit(limit: number): void;
  setSortBy(sortBy: SortBy): void;
}

const SHARED_KEYS = ['page', 'limit', 'sortBy'] as const;

function mirroredKeys<T extends ListValues>(options: ListParamsOptions<T>): string[] {
  if (!options.urlSync) return [];
  if (Array.isArray(options.urlSync)) return [...options.urlSync];
  return [...new Set([...Object.keys(options.defaults), ...Object.keys(options.resetValues ?? {})])];
}

function initialState<T extends ListValues>(
  options: ListParamsOptions<T>,
  keys: readonly string[],
  search: string,
): ListState<T> {
  const fromAddress =
    keys.length > 0 ? readMirrored(new URLSearchParams(search), options.defaults, keys) : {};
  const draft = { ...options.defaults, ...fromAddress } as T;
  return { draft, applied: options.initialApply === false ? null : draft };
}

/** List parameters with a draft the filters edit and the applied copy the query uses. */
export function useListParams<T extends ListValues>(options: ListParamsOptions<T>): ListParams<T> {
  const location = useLocation();
  const navigate = useNavigate();
  const keys = useMemo(() => mirroredKeys(options), []); // eslint-disable-line react-hooks/exhaustive-deps
  const [state, setState] = useState<ListState<T>>(() => initialState(options, keys, location.search));
  const [isPending, setPending] = useState(false);
  const stateRef = useRef(state);
  const timer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  const optionsRef = useRef(options);
  useLayoutEffect(() => {
    optionsRef.current = options;
  });
  const wroteOnce = useRef(false);
  const ownSearch = useRef<string | null>(null);

  const config = useMemo<ListConfig>(() => {
    const known = Object.keys(options.defaults);
    const autoKeys = options.autoKeys ?? SHARED_KEYS.filter((key) => known.includes(key));
    return {
      mode: options.apply ?? 'manual',
      autoKeys: new Set(autoKeys),
      debounceKeys: new Set(options.debounceKeys ?? []),
    };
  }, []); // eslint-disable-line react-hooks/exhaustive-deps

  const commit = useCallback((next: ListState<T>) => {
    if (next === stateRef.current) return;
    stateRef.current = next;
    setState(next);
  }, []);

  const cancelDebounce = useCallback(() => {
    clearTimeout(timer.current);
    timer.current = undefined;
    setPending(false);
  }, []);

  const patch = useCallback(
    (changes: Partial<T>) => {
      const { state: next, debounce } = patchState(stateRef.current, changes, config);
      commit(next);
      if (debounce === 'cancel') cancelDebounce();
      if (debounce === 'restart') {
        clearTimeout(timer.current);
        setPending(true);
        timer.current = setTimeout(() => {
          timer.current = undefined;
          setPending(false);
          commit(applyDraft(stateRef.current));
        }, optionsRef.current.debounceMs ?? 400);
      }
    },
    [commit, config, cancelDebounce],
  );

  const apply = useCallback(() => {
    cancelDebounce();
    const before = stateRef.current.applied;
    commit(applyDraft(stateRef.current));
    return stateRef.current.applied !== before;
  }, [commit, cancelDebounce]);

  const reset = useCallback(() => {
    cancelDebounce();
    const values = optionsRef.current.resetValues ?? optionsRef.current.defaults;
    commit({ draft: values, applied: values });
  }, [commit, cancelDebounce]);

  useEffect(() => () => clearTimeout(timer.current), []);

  // Mirrors the applied values into the address.
  useEffect(() => {
    if (keys.length === 0 || state.applied === null) return;
    const current = new URLSearchParams(location.search);
    const next = searchText(writeMirrored(current, state.applied, optionsRef.current.defaults, keys));
    if (next === searchText(current)) return;
    const replace = !wroteOnce.current || (optionsRef.current.urlMode ?? 'replace') === 'replace';
    wroteOnce.current = true;
    ownSearch.current = next;
    navigate({ pathname: location.pathname, search: next, hash: location.hash }, { replace });
    // The address is read only when it changes by other means; see below.
  }, [state.applied]); // eslint-disable-line react-hooks/exhaustive-deps

  // Reads the address back after back and forward.
  useEffect(() => {
    if (keys.length === 0) return;
    if (ownSearch.current !== null && location.search === ownSearch.current) return;
    const current = stateRef.current;
    const defaults = optionsRef.current.defaults;
    const read = readMirrored(new URLSearchParams(location.search), defaults, keys, defaults);
    const base = current.applied ?? current.draft;
    const differing: Partial<T> = {};
    for (const key of Object.keys(read) as (keyof T & string)[]) {
      if (!deepEqual(read[key], base[key])) differing[key] = read[key];
    }
    if (Object.keys(differing).length === 0) return;
    ownSearch.current = null;
    commit({
      draft: { ...current.draft, ...differing },
      applied: current.applied === null ? null : { ...current.applied, ...differing },
    });
  }, [location.search]); // eslint-disable-line react-hooks/exhaustive-deps

  const knows = useCallback(
    (key: string) => key in optionsRef.current.defaults || key in (optionsRef.current.resetValues ?? {}),
    [],
  );

  return useMemo<ListParams<T>>(
    () => ({
      draft: state.draft,
      applied: state.applied,
      isDirty: isDirty(state),
      isPending,
      set: (key, value) => patch({ [key]: value } as unknown as Partial<T>),
      patch,
      apply,
      reset,
      page: readPage(state.draft.page),
      limit: readLimit(state.draft.limit),
      sortBy: readSortBy(state.draft.sortBy),
      setPage: (page) => {
        if (knows('page')) patch({ page } as unknown as Partial<T>);
      },
      setLimit: (limit) => {
        if (knows('limit')) patch({ limit } as unknown as Partial<T>);
      },
      setSortBy: (sortBy) => {
        if (knows('sortBy')) patch({ sortBy } as unknown as Partial<T>);
      },
    }),
    [state, isPending, patch, apply, reset, knows],
  );
}
