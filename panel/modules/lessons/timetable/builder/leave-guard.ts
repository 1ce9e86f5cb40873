// Holding in-panel moves away from a builder with unsaved changes.

import { useContext, useEffect, useLayoutEffect, useRef } from 'react';
import { UNSAFE_NavigationContext } from 'react-router';
import { useConfirm, type Confirm } from '@shell/dialogs';
import { isSafeReturnPath } from '@shell/auth';

export const LEAVE_TITLE = 'Kaydedilmemiş değişiklikler var';
export const LEAVE_MESSAGE =
  'Ders programında kaydetmediğiniz değişiklikler var. Sayfadan ayrılırsanız bu değişiklikler kaybolur.';

/** Whether a move to `to` must be confirmed: never to the sign-in pages, never without changes. */
export function holdsLeave(dirty: boolean, from: string, to: string): boolean {
  if (!dirty) return false;
  const pathname = to.split(/[?#]/)[0] ?? '';
  if (pathname === from) return false;
  return isSafeReturnPath(pathname);
}

type To = string | { pathname?: string; search?: string; hash?: string };
type Go = (to: To, ...rest: unknown[]) => void;
interface Moves {
  push: Go;
  replace: Go;
}
interface Guarded {
  dirty: boolean;
  pathname: string;
}

const pathOf = (to: To) => {
  const path = typeof to === 'string' ? to : `${to.pathname ?? ''}${to.search ?? ''}`;
  return path.startsWith('/') ? path : `/${path}`;
};

function askToLeave(confirm: Confirm) {
  return confirm({
    title: LEAVE_TITLE,
    message: LEAVE_MESSAGE,
    confirmLabel: 'Kaydetmeden Ayrıl',
    cancelLabel: 'Sayfada Kal',
  });
}

/** Wraps the router's push and replace; answers the function that puts them back. */
function holdMoves(navigator: Moves, state: { current: Guarded }, confirm: Confirm): () => void {
  const original = { push: navigator.push, replace: navigator.replace };
  let asking = false;
  const hold =
    (go: Go): Go =>
    (to, ...rest) => {
      const proceed = () => go.call(navigator, to, ...rest);
      if (!holdsLeave(state.current.dirty, state.current.pathname, pathOf(to))) return proceed();
      if (asking) return;
      asking = true;
      void askToLeave(confirm).then((leave) => {
        asking = false;
        if (leave) proceed();
      });
    };
  navigator.push = hold(original.push);
  navigator.replace = hold(original.replace);
  return () => {
    navigator.push = original.push;
    navigator.replace = original.replace;
  };
}

/** While dirty, an extra entry of this page sits on top of the history, so a step back lands here and is asked about. */
function holdHistory(state: { current: Guarded }, confirm: Confirm): () => void {
  const here = window.location.href;
  window.history.pushState(window.history.state, '', here);
  let asking = false;
  const onPop = () => {
    if (!state.current.dirty || asking) return;
    asking = true;
    void askToLeave(confirm).then((leave) => {
      asking = false;
      if (leave) {
        state.current.dirty = false;
        window.history.back();
      } else {
        window.history.pushState(window.history.state, '', here);
      }
    });
  };
  window.addEventListener('popstate', onPop);
  return () => window.removeEventListener('popstate', onPop);
}

/**
 * While `dirty`, moves through the router (links, navigate calls, back and
 * forward) ask first, and closing the page asks the browser's question.
 */
export function useLeaveGuard(dirty: boolean, pathname: string) {
  const { navigator } = useContext(UNSAFE_NavigationContext);
  const confirm = useConfirm();
  const state = useRef<Guarded>({ dirty, pathname });
  useLayoutEffect(() => {
    state.current = { dirty, pathname };
  }, [dirty, pathname]);

  useEffect(() => holdMoves(navigator as unknown as Moves, state, confirm), [navigator, confirm]);

  useEffect(() => (dirty ? holdHistory(state, confirm) : undefined), [dirty, confirm]);

  useEffect(() => {
    if (!dirty) return;
    const onUnload = (event: BeforeUnloadEvent) => {
      event.preventDefault();
      event.returnValue = LEAVE_MESSAGE;
    };
    window.addEventListener('beforeunload', onUnload);
    return () => window.removeEventListener('beforeunload', onUnload);
  }, [dirty]);
}
