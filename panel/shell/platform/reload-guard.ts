import type { RawStore } from './storage';

export const RELOAD_GUARD_KEY = 'kelvora.preload-reloaded';
export const RELOAD_GUARD_WINDOW_MS = 300000;

export interface ReloadGuardDeps {
  store: RawStore;
  now: () => number;
  reload: () => void;
}

/**
 * Session storage without the memory fallback: a value kept only in memory would not
 * survive the reload, and the guard would let the page reload again and again.
 */
const directSessionStore: RawStore = {
  getItem(key) {
    try {
      return sessionStorage.getItem(key);
    } catch {
      return null;
    }
  },
  setItem(key, value) {
    try {
      sessionStorage.setItem(key, value);
    } catch {
      // Detected by reading the value back.
    }
  },
  removeItem(key) {
    try {
      sessionStorage.removeItem(key);
    } catch {
      // Nothing stored.
    }
  },
};

const defaultDeps = (): ReloadGuardDeps => ({
  store: directSessionStore,
  now: () => Date.now(),
  reload: () => window.location.reload(),
});

/**
 * Reloads the page once for a failure that a fresh page can fix (a stale code chunk), but
 * not again within five minutes, so a lasting fault cannot loop. Returns whether the page
 * is being reloaded.
 */
export function reloadApp(reason: string, deps: ReloadGuardDeps = defaultDeps()): boolean {
  const now = deps.now();
  const stored = Number(deps.store.getItem(RELOAD_GUARD_KEY));
  // A value that is not a valid past time counts as now, so it blocks instead of allowing a loop.
  const last = Number.isFinite(stored) && stored > 0 && stored <= now ? stored : now;
  const hasEntry = deps.store.getItem(RELOAD_GUARD_KEY) !== null;
  if (hasEntry && now - last < RELOAD_GUARD_WINDOW_MS) {
    console.warn(`Uygulama az önce yenilendi (${reason}); yeniden yenilenmiyor.`);
    return false;
  }
  const text = String(now);
  deps.store.setItem(RELOAD_GUARD_KEY, text);
  if (deps.store.getItem(RELOAD_GUARD_KEY) !== text) return false;
  deps.reload();
  return true;
}
