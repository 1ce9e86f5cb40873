/**
 * Browser storage behind a guard: where the storage cannot be reached (private mode, a
 * restricted webview) reads return null and writes are kept in memory for this page only.
 * A later successful write drops the memory copy.
 */

export type StorageName = 'localStorage' | 'sessionStorage';

export interface RawStore {
  getItem(key: string): string | null;
  setItem(key: string, value: string): void;
  removeItem(key: string): void;
}

export interface StorageWrapper {
  /** The stored JSON value; null for a missing key, unparsable text or a JSON null. */
  get<T = unknown>(key: string): T | null;
  /** Stores the value as JSON, or removes the key when the value has no JSON form. */
  set(key: string, value: unknown): void;
  remove(key: string): void;
  getRaw(key: string): string | null;
  setRaw(key: string, text: string): void;
}

function browserStore(name: StorageName): Storage | null {
  try {
    return globalThis[name] ?? null;
  } catch {
    return null;
  }
}

/** A store that never throws; `resolve` is asked for the real storage on every call. */
export function createGuardedStore(
  name: StorageName,
  resolve: () => Storage | null = () => browserStore(name),
): RawStore {
  const memory = new Map<string, string>();
  const warn = () =>
    console.warn(`Tarayıcı deposuna yazılamadı (${name}); değer yalnızca bu sayfa için bellekte tutuluyor.`);

  return {
    getItem(key) {
      if (memory.has(key)) return memory.get(key) ?? null;
      try {
        return resolve()?.getItem(key) ?? null;
      } catch {
        return null;
      }
    },
    setItem(key, value) {
      try {
        const store = resolve();
        if (!store) throw new Error('no storage');
        store.setItem(key, value);
        memory.delete(key);
      } catch {
        memory.set(key, value);
        warn();
      }
    },
    removeItem(key) {
      memory.delete(key);
      try {
        resolve()?.removeItem(key);
      } catch {
        // Nothing to remove from a storage that cannot be reached.
      }
    },
  };
}

export function createStorageWrapper(store: RawStore): StorageWrapper {
  return {
    get<T>(key: string): T | null {
      const text = store.getItem(key);
      if (text === null) return null;
      try {
        return (JSON.parse(text) as T | null) ?? null;
      } catch {
        return null;
      }
    },
    set(key, value) {
      let text: string | undefined;
      try {
        text = JSON.stringify(value);
      } catch {
        text = undefined;
      }
      if (text === undefined) store.removeItem(key);
      else store.setItem(key, text);
    },
    remove: (key) => store.removeItem(key),
    getRaw: (key) => store.getItem(key),
    setRaw: (key, text) => store.setItem(key, text),
  };
}

export const localStore = createGuardedStore('localStorage');
export const sessionStore = createGuardedStore('sessionStorage');
export const storage = createStorageWrapper(localStore);
