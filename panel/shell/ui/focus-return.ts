import { useRef } from 'react';

// Where keyboard focus goes when a dialog, sheet or confirmation closes: back to the element that
// had it before, or (when that element is gone, as a menu item or a deleted row's button is) to the
// one focused before that, and so on; failing all, to the page's heading.

const HISTORY_LIMIT = 20;
let history: HTMLElement[] = [];
let listening = false;

/** Where a focused control stood in a table: its rows' parent, the row's position and its name. */
interface RowPlace {
  body: Element;
  rowIndex: number;
  name: string;
}
const places = new WeakMap<HTMLElement, RowPlace>();

const nameOf = (element: Element) => (element.getAttribute('aria-label') ?? element.textContent ?? '').trim();

/** Gone elements stay in the trail only when their row's place can stand in for them. */
const kept = (element: HTMLElement) => element.isConnected || places.has(element);

function placeOf(element: HTMLElement): RowPlace | null {
  const row = element.closest('tr');
  const body = row?.parentElement;
  if (!row || !body) return null;
  return { body, rowIndex: [...body.children].indexOf(row), name: nameOf(element) };
}

function listen() {
  if (listening || typeof document === 'undefined') return;
  listening = true;
  document.addEventListener(
    'focusin',
    (event) => {
      const target = event.target;
      if (!(target instanceof HTMLElement) || target === document.body) return;
      // Kept for when the row goes away while a dialog it opened is still open (a delete).
      const place = placeOf(target);
      if (place) places.set(target, place);
      history = [...history.filter((each) => each !== target && kept(each)), target].slice(-HISTORY_LIMIT);
    },
    true,
  );
}
listen();

/** The elements focused so far, newest last: what a dialog opening now should return to. */
export function focusTrail(): readonly HTMLElement[] {
  listen();
  const current = document.activeElement;
  const trail = history.filter(kept);
  return current instanceof HTMLElement && current !== document.body && trail.at(-1) !== current
    ? [...trail, current]
    : trail;
}

function canTakeFocus(
  element: HTMLElement,
  leaving: Element | null,
  { evenDisabled = false }: { evenDisabled?: boolean } = {},
): boolean {
  if (!element.isConnected || (leaving && leaving.contains(element))) return false;
  if (element.closest('[inert], [aria-hidden="true"], [hidden]')) return false;
  if (!evenDisabled && element.matches(':disabled')) return false;
  return element.getClientRects().length > 0;
}

/** The page's main heading, made focusable from script only. */
export function pageHeading(): HTMLElement | null {
  const heading = document.querySelector<HTMLElement>('#kelvora-content h1, main h1');
  if (heading && !heading.hasAttribute('tabindex')) heading.tabIndex = -1;
  return heading;
}

const FOLLOW_MS = 30_000;
let stopFollowing: (() => void) | null = null;

/** A control that would take focus but for being disabled for a moment (a list reloading). */
const disabledForNow = (element: HTMLElement, leaving: Element | null) =>
  element.matches(':disabled') &&
  element.closest('tr') !== null &&
  canTakeFocus(element, leaving, { evenDisabled: true });

/** What stands in a row's place once it is gone: the row now at its position, else the one before. */
function replacementIn(body: Element, rowIndex: number, name: string): HTMLElement | null {
  const rows = [...body.children].filter((each) => each.tagName === 'TR');
  const row = rows[Math.min(rowIndex, rows.length - 1)];
  if (!row) return null;
  const focusable = [...row.querySelectorAll<HTMLElement>('button, a[href], input, [tabindex="0"]')].filter(
    (each) => canTakeFocus(each, null, { evenDisabled: true }),
  );
  return focusable.find((each) => nameOf(each) === name) ?? focusable[0] ?? null;
}

/**
 * Focus went back to a table row's control, but the dialog's action (a delete) reloads the list:
 * the control is disabled meanwhile, and the row may be gone afterwards. Until the user moves focus
 * elsewhere, focus follows: back to the control once it is enabled, or to the same control of the row
 * that took its place, or to the list's heading when no row is left. `placed` is where focus waits.
 */
function followRemoval(start: HTMLElement, waitingOn: HTMLElement | null) {
  stopFollowing?.();
  const place = placeOf(start);
  if (!place) return;
  const { body, rowIndex, name } = place;
  let element = start;
  let placed = waitingOn;
  const ours = (active: Element | null) =>
    !active || active === document.body || !active.isConnected || active === element || active === placed;
  const settle = () => {
    if (!ours(document.activeElement)) return stop();
    if (!element.isConnected) {
      const next = body.isConnected ? replacementIn(body, rowIndex, name) : null;
      if (!next) {
        pageHeading()?.focus();
        return stop();
      }
      element = next;
    }
    if (document.activeElement !== element && canTakeFocus(element, null)) {
      placed = element;
      element.focus();
    }
  };
  const observer = new MutationObserver(settle);
  const onFocus = (event: FocusEvent) => {
    if (!ours(event.target as Element)) stop();
  };
  // A click elsewhere is the user moving on, even where it leaves focus on the page's body.
  const onPointer = () => stop();
  const timer = window.setTimeout(() => stop(), FOLLOW_MS);
  function stop() {
    observer.disconnect();
    document.removeEventListener('focusin', onFocus, true);
    document.removeEventListener('pointerdown', onPointer, true);
    window.clearTimeout(timer);
    if (stopFollowing === stop) stopFollowing = null;
  }
  observer.observe(document.body, {
    childList: true,
    subtree: true,
    attributes: true,
    attributeFilter: ['disabled'],
  });
  document.addEventListener('focusin', onFocus, true);
  document.addEventListener('pointerdown', onPointer, true);
  stopFollowing = stop;
}

/**
 * Moves focus back along the trail taken when the dialog opened. Returns the element focused, if any.
 * `leaving` is the closing dialog, whose own elements are skipped.
 */
export function returnFocus(trail: readonly HTMLElement[], leaving: Element | null): HTMLElement | null {
  for (let index = trail.length - 1; index >= 0; index -= 1) {
    let candidate = trail[index]!;
    const place = places.get(candidate);
    if (!candidate.isConnected && place?.body.isConnected) {
      // Its row went away meanwhile: the row that took its place offers the same control.
      const next = replacementIn(place.body, place.rowIndex, place.name);
      if (next) candidate = next;
    }
    if (disabledForNow(candidate, leaving)) {
      // The list behind the dialog is reloading: the heading holds focus until the row settles.
      const heading = pageHeading();
      heading?.focus();
      followRemoval(candidate, heading);
      return heading;
    }
    if (!canTakeFocus(candidate, leaving)) continue;
    candidate.focus();
    if (document.activeElement === candidate) {
      followRemoval(candidate, null);
      return candidate;
    }
  }
  const heading = pageHeading();
  if (heading && canTakeFocus(heading, leaving)) {
    heading.focus();
    return heading;
  }
  return null;
}

/** The page's address without its query, under browser and hash routing alike. */
const routePath = () => location.pathname + location.hash.replace(/\?.*$/, '');

type AutoFocusHandler = (event: Event) => void;

/**
 * Handlers for a Radix dialog's content: the focus trail is taken when it opens and followed back
 * when it closes. A caller's own handler runs first and may take over by preventing the default.
 */
export function useFocusReturn(onOpenAutoFocus?: AutoFocusHandler, onCloseAutoFocus?: AutoFocusHandler) {
  const trail = useRef<readonly HTMLElement[] | null>(null);
  const openedOn = useRef('');
  return {
    onOpenAutoFocus(event: Event) {
      trail.current = focusTrail();
      openedOn.current = routePath();
      onOpenAutoFocus?.(event);
    },
    onCloseAutoFocus(event: Event) {
      onCloseAutoFocus?.(event);
      if (event.defaultPrevented) return;
      event.preventDefault();
      // A dialog whose own control took focus as it appeared (autoFocus) never gets the open event;
      // the trail is then read now: the dialog's elements are gone, and what came before remains.
      const taken = trail.current;
      trail.current = null;
      // A dialog that led to another page (a search result) hands focus to that page's heading.
      if (taken && routePath() !== openedOn.current) {
        pageHeading()?.focus();
        return;
      }
      returnFocus(taken ?? focusTrail(), null);
    },
  };
}

/**
 * A dialog's Escape handler: while a list of a field inside it is open (a searchable picker), Escape
 * closes that list and leaves the dialog open; the next Escape closes the dialog.
 */
export function escapeClosesOpenListFirst(handler?: (event: KeyboardEvent) => void) {
  return (event: KeyboardEvent) => {
    const active = document.activeElement;
    if (active instanceof HTMLElement && active.matches('[role="combobox"][aria-expanded="true"]'))
      event.preventDefault();
    handler?.(event);
  };
}
