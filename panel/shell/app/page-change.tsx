// After a change of page, focus moves to the new page's heading and the page's title is announced,
// so keyboard and screen-reader users start at the top of what they opened instead of on the body.
import { useEffect, useLayoutEffect, useRef, useSyncExternalStore } from 'react';
import { useLocation } from 'react-router';

let awaited: string | null = null;
let announcement = '';
const listeners = new Set<() => void>();

function announce(text: string) {
  // A repeated title is still read: the region changes to empty and back.
  announcement = '';
  listeners.forEach((listener) => listener());
  queueMicrotask(() => {
    announcement = text;
    listeners.forEach((listener) => listener());
  });
}

/** Notes every change of page (not the first page the window opens on). */
export function PageChangeTracker() {
  const { pathname } = useLocation();
  const first = useRef(true);
  // A layout effect: it runs before the new page's own effects, which claim the change.
  useLayoutEffect(() => {
    if (first.current) {
      first.current = false;
      return;
    }
    awaited = pathname;
  }, [pathname]);
  return null;
}

/** The polite live region that reads the new page's title. */
export function PageAnnouncer() {
  const text = useSyncExternalStore(
    (listener) => {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    () => announcement,
  );
  return (
    <div className="sr-only" role="status" aria-live="polite" aria-atomic="true" data-testid="page-announcer">
      {text}
    </div>
  );
}

/**
 * For the page's main heading: when the page was just opened (from the menu, a link that went away,
 * the browser's back), the heading takes focus and the title is announced. Give it `tabIndex={-1}`.
 */
export function usePageHeadingFocus<T extends HTMLElement>(title: string) {
  const heading = useRef<T>(null);
  const { pathname } = useLocation();
  useEffect(() => {
    const element = heading.current;
    if (awaited !== pathname || !element) return;
    awaited = null;
    // Focus that is still on the page (a tab or a pager that changed the address) stays where it is.
    const active = document.activeElement;
    const working =
      active instanceof HTMLElement &&
      active !== document.body &&
      active.isConnected &&
      active.closest('main');
    if (working && !element.contains(active)) return;
    // Nor is it taken from a menu, popover or dialog the user opened meanwhile.
    if (
      active instanceof HTMLElement &&
      active.closest(
        '[data-radix-popper-content-wrapper], [role="dialog"], [role="alertdialog"], [role="menu"]',
      )
    )
      return;
    element.focus({ preventScroll: true });
    if (title) announce(title);
  }, [pathname, title]);
  return heading;
}
