import { useSyncExternalStore } from 'react';

/**
 * A count of running page-level work (lazy pages loading, navigations) for the top
 * progress bar. Each `startProgress` returns its own `done`, which counts once.
 */
let running = 0;
const listeners = new Set<() => void>();
const emit = () => listeners.forEach((listener) => listener());

export function startProgress(): () => void {
  running += 1;
  emit();
  let finished = false;
  return () => {
    if (finished) return;
    finished = true;
    running -= 1;
    emit();
  };
}

export function useProgressRunning(): boolean {
  return useSyncExternalStore(
    (listener) => {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    () => running > 0,
  );
}
