/**
 * Session procedures run outside React but must move the user (to the login page, to the
 * dashboard). The session gate, inside the router, registers how to navigate and where the user
 * is; a move asked for before that is held (the latest one) and carried out on registration.
 */

export interface AppLocation {
  pathname: string;
  search: string;
  hash: string;
}

export interface NavigateOptions {
  replace?: boolean;
  state?: unknown;
}

export interface SessionNavigator {
  navigate: (to: string, options?: NavigateOptions) => void;
  location: () => AppLocation;
}

let navigator: SessionNavigator | null = null;
let held: { to: string; options?: NavigateOptions } | null = null;

export function registerSessionNavigator(next: SessionNavigator): () => void {
  navigator = next;
  if (held) {
    const { to, options } = held;
    held = null;
    next.navigate(to, options);
  }
  return () => {
    if (navigator === next) navigator = null;
  };
}

export function navigateTo(to: string, options?: NavigateOptions): void {
  if (navigator) navigator.navigate(to, options);
  else held = { to, options };
}

/** Where the address bar points, for moves asked for before the router has registered. */
function addressLocation(): AppLocation {
  if (typeof window === 'undefined') return { pathname: '/', search: '', hash: '' };
  const { hash, pathname, search } = window.location;
  // Hash routing keeps the whole in-app location after "#".
  const url = hash.startsWith('#/') ? new URL(hash.slice(1), 'http://app') : { pathname, search, hash };
  return { pathname: url.pathname, search: url.search, hash: url.hash };
}

export function currentLocation(): AppLocation {
  return navigator?.location() ?? addressLocation();
}
