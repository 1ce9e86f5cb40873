import { useSyncExternalStore } from 'react';

let open = false;
const listeners = new Set<() => void>();

export const appearancePanel = {
  open: () => set(true),
  setOpen: (next: boolean) => set(next),
  isOpen: () => open,
  subscribe(listener: () => void) {
    listeners.add(listener);
    return () => listeners.delete(listener);
  },
};

function set(next: boolean) {
  if (open === next) return;
  open = next;
  listeners.forEach((listener) => listener());
}

export function useAppearancePanelOpen(): boolean {
  return useSyncExternalStore(appearancePanel.subscribe, appearancePanel.isOpen);
}
