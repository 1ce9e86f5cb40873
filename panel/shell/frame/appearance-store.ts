import { useCallback, useSyncExternalStore } from 'react';
import { platform } from '@shell/platform';
import { defaultLayoutId, isLayoutId, type LayoutId } from './layouts';

export const APPEARANCE_KEY = 'kelvora.appearance.v1';
const LEGACY_KEY = 'persist:root';

export type Container = 'auto' | 'fixed' | 'fluid';
export type OptionValue = boolean | string | number;

export interface Appearance {
  v: 1;
  layout: LayoutId;
  container: Container;
  tourSeen: boolean;
  options: Record<string, OptionValue>;
}

export interface RawStorage {
  getItem(key: string): string | null;
  setItem(key: string, value: string): void;
}

function parseJson(text: string | null): unknown {
  if (text === null) return undefined;
  try {
    return JSON.parse(text);
  } catch {
    return undefined;
  }
}

/** Whether the earlier panel recorded that its tour was dismissed (`isJoyride` exactly false). */
export function legacyTourSeen(legacyText: string | null): boolean {
  const record = parseJson(legacyText);
  if (!record || typeof record !== 'object') return false;
  let joyride = (record as Record<string, unknown>).isJoyride;
  if (typeof joyride === 'string') joyride = parseJson(joyride);
  return joyride === false;
}

export function defaultAppearance(tourSeen: boolean): Appearance {
  return { v: 1, layout: defaultLayoutId, container: 'auto', tourSeen, options: {} };
}

function isOptionValue(value: unknown): value is OptionValue {
  return (
    typeof value === 'boolean' ||
    typeof value === 'string' ||
    (typeof value === 'number' && Number.isFinite(value))
  );
}

/**
 * Reads a stored record: a record of another version is ignored whole, any
 * other field of the wrong type falls back to its own default alone.
 */
export function parseAppearance(stored: unknown, tourSeenDefault: boolean): Appearance | null {
  if (!stored || typeof stored !== 'object') return null;
  const record = stored as Record<string, unknown>;
  if (record.v !== 1) return null;
  const fallback = defaultAppearance(tourSeenDefault);
  const options: Record<string, OptionValue> = {};
  if (record.options && typeof record.options === 'object' && !Array.isArray(record.options)) {
    for (const [name, value] of Object.entries(record.options))
      if (isOptionValue(value)) options[name] = value;
  }
  return {
    v: 1,
    layout: isLayoutId(record.layout) ? record.layout : fallback.layout,
    container:
      record.container === 'auto' || record.container === 'fixed' || record.container === 'fluid'
        ? record.container
        : 'auto',
    tourSeen: typeof record.tourSeen === 'boolean' ? record.tourSeen : fallback.tourSeen,
    options,
  };
}

function sameAppearance(a: Appearance, b: Appearance): boolean {
  return JSON.stringify(a) === JSON.stringify(b);
}

export interface AppearanceStore {
  get(): Appearance;
  set(patch: Partial<Omit<Appearance, 'v'>>): void;
  replace(next: Appearance): void;
  reset(): void;
  subscribe(listener: () => void): () => void;
}

export function createAppearanceStore(storage: RawStorage): AppearanceStore {
  const tourSeenDefault = legacyTourSeen(storage.getItem(LEGACY_KEY));
  const storedText = storage.getItem(APPEARANCE_KEY);
  let current = parseAppearance(parseJson(storedText), tourSeenDefault) ?? defaultAppearance(tourSeenDefault);
  const listeners = new Set<() => void>();
  const write = () => {
    try {
      storage.setItem(APPEARANCE_KEY, JSON.stringify(current));
    } catch {
      // Kept in memory for this run.
    }
  };
  // A dismissed tour of the earlier panel is carried over at once, so it never shows again.
  if (storedText === null && tourSeenDefault) write();
  const commit = (next: Appearance) => {
    if (sameAppearance(next, current)) return;
    current = next;
    write();
    listeners.forEach((listener) => listener());
  };
  return {
    get: () => current,
    set: (patch) => commit({ ...current, ...patch, v: 1 }),
    replace: (next) => commit(parseAppearance(next, current.tourSeen) ?? defaultAppearance(current.tourSeen)),
    reset: () => commit(defaultAppearance(current.tourSeen)),
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
  };
}

const platformStorage: RawStorage = {
  getItem: (key) => platform.storage.getRaw(key),
  setItem: (key, value) => platform.storage.setRaw(key, value),
};

let store: AppearanceStore | null = null;

export function appearanceStore(): AppearanceStore {
  store ??= createAppearanceStore(platformStorage);
  return store;
}

export function useAppearance(): Appearance {
  const current = appearanceStore();
  return useSyncExternalStore(current.subscribe, current.get, current.get);
}

/** One entry of the page options, falling back to the default when the stored value has another type. */
export function usePageOption<T extends OptionValue>(name: string, fallback: T): [T, (value: T) => void] {
  const stored = useAppearance().options[name];
  const value = typeof stored === typeof fallback ? (stored as T) : fallback;
  const setValue = useCallback(
    (next: T) => {
      const { options } = appearanceStore().get();
      appearanceStore().set({ options: { ...options, [name]: next } });
    },
    [name],
  );
  return [value, setValue];
}
