/**
 * In-panel navigation for code outside React (`platform.openInternal`). The router registers
 * its navigate function once it exists; a call made before that is held (only the latest one)
 * and carried out as soon as the router registers.
 */

export type Navigate = (path: string) => void;

let navigate: Navigate | null = null;
let held: string | null = null;

export function openInternal(path: string): void {
  if (navigate) {
    navigate(path);
  } else {
    held = path;
  }
}

/** Called by the navigation bridge inside the router; returns the function that unregisters it. */
export function registerNavigator(next: Navigate): () => void {
  navigate = next;
  if (held !== null) {
    const path = held;
    held = null;
    next(path);
  }
  return () => {
    if (navigate === next) navigate = null;
  };
}
