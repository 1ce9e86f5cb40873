import { isLayoutId, type LayoutId } from './layouts';

export interface LayoutParamResult {
  /** The layout named by a valid parameter. */
  layout: LayoutId | null;
  /** The address without the parameter, or null when it had none. */
  cleaned: string | null;
}

function strip(query: string): { value: string | null; rest: string } {
  const params = new URLSearchParams(query);
  if (!params.has('layout')) return { value: null, rest: query };
  const value = params.get('layout');
  params.delete('layout');
  const rest = params.toString();
  return { value, rest: rest ? `?${rest}` : '' };
}

/** Reads `layout` from the real query or the query inside the hash, and removes it either way. */
export function takeLayoutParam(href: string): LayoutParamResult {
  const url = new URL(href);
  let value: string | null = null;
  let changed = false;
  const real = strip(url.search);
  if (real.value !== null || url.searchParams.has('layout')) {
    value = real.value;
    url.search = real.rest;
    changed = true;
  }
  const hash = url.hash;
  const queryAt = hash.indexOf('?');
  if (queryAt >= 0) {
    const fragmentQuery = strip(hash.slice(queryAt));
    if (fragmentQuery.value !== null || new URLSearchParams(hash.slice(queryAt)).has('layout')) {
      value ??= fragmentQuery.value;
      url.hash = hash.slice(0, queryAt) + fragmentQuery.rest;
      changed = true;
    }
  }
  return { layout: isLayoutId(value) ? value : null, cleaned: changed ? url.toString() : null };
}

/** Applied once at start-up: stores a valid layout and cleans the address without a history entry. */
export function applyLayoutParam(store: { set(patch: { layout: LayoutId }): void }): void {
  const { layout, cleaned } = takeLayoutParam(window.location.href);
  if (layout) store.set({ layout });
  if (cleaned !== null) window.history.replaceState(window.history.state, '', cleaned);
}
