import { useSyncExternalStore } from 'react';
import type { Id, SessionUser } from './session-record';
import { session } from './session';
import type { SessionState } from './session-store';

export interface SessionView extends SessionState {
  isAuthenticated: boolean;
}

const views = new WeakMap<SessionState, SessionView>();

function view(state: SessionState): SessionView {
  let cached = views.get(state);
  if (!cached) {
    cached = { ...state, isAuthenticated: Boolean(state.tokens && state.user) };
    views.set(state, cached);
  }
  return cached;
}

/** The current session, re-rendering on every change. */
export function useSession(): SessionView {
  return view(useSyncExternalStore(session.subscribe, session.get, session.get));
}

/** The signed-in user; only for screens under `RequireAuth`. */
export function useSessionUser(): SessionUser {
  const { user } = useSession();
  if (!user) throw new Error('useSessionUser: oturum yok; yalnızca RequireAuth altında kullanılır.');
  return user;
}

export interface CompanyScope {
  companyId: Id;
  userId: Id;
}

/** The institution and user every module query names in its key and parameters. */
export function useCompanyScope(): CompanyScope {
  const user = useSessionUser();
  return { companyId: user.company_id, userId: user.id };
}
