import { ApiError } from '../api';
import {
  LEGACY_KEY,
  SESSION_KEY,
  isUsableSession,
  normalizeSite,
  permissionsOf,
  type SessionCompany,
  type SessionUser,
  type SignInAnswer,
  type TokenPair,
} from './session-record';

export type SessionPhase = 'anonymous' | 'restoring' | 'ready' | 'switching';

export interface SessionState {
  phase: SessionPhase;
  tokens: TokenPair | null;
  user: SessionUser | null;
  permissions: ReadonlySet<string>;
}

/** The part of the platform's storage the session needs. */
export interface SessionStorage {
  get<T = unknown>(key: string): T | null;
  set(key: string, value: unknown): void;
  remove(key: string): void;
  getRaw(key: string): string | null;
}

const ANONYMOUS: SessionState = Object.freeze({
  phase: 'anonymous',
  tokens: null,
  user: null,
  permissions: new Set<string>(),
});

export type SessionStore = ReturnType<typeof createSessionStore>;

/** One observable session value, replaced whole on every change and persisted with every change. */
export function createSessionStore(storage: SessionStorage) {
  let state: SessionState = ANONYMOUS;
  let signingOut = false;
  const listeners = new Set<() => void>();

  function replace(next: SessionState) {
    state = next;
    for (const listener of [...listeners]) listener();
  }

  function persist(tokens: TokenPair, user: SessionUser) {
    storage.set(SESSION_KEY, { v: 1, tokens, user });
  }

  return {
    get: () => state,
    subscribe(listener: () => void) {
      listeners.add(listener);
      return () => void listeners.delete(listener);
    },
    /** Whether a sign-out is under way (the signed-in guard then remembers no page). */
    isSigningOut: () => signingOut,
    markSigningOut() {
      signingOut = true;
    },

    /** Puts a restored record in place without writing it again. */
    restore(tokens: TokenPair, user: SessionUser) {
      replace({ phase: 'restoring', tokens, user, permissions: permissionsOf(user) });
    },

    signIn(answer: SignInAnswer) {
      if (!isUsableSession(answer?.tokens, answer?.user)) throw new ApiError();
      const tokens = answer.tokens as TokenPair;
      const base = answer.user as SessionUser;
      const user =
        'site' in answer && answer.site !== undefined ? { ...base, site: normalizeSite(answer.site) } : base;
      signingOut = false;
      persist(tokens, user);
      replace({
        phase: state.phase === 'switching' ? 'switching' : 'ready',
        tokens,
        user,
        permissions: permissionsOf(user),
      });
    },

    setUser(user: SessionUser) {
      if (!state.tokens || !state.user) return;
      persist(state.tokens, user);
      replace({ ...state, user, permissions: permissionsOf(user) });
    },

    setTokens(tokens: TokenPair) {
      if (!state.tokens || !state.user) return;
      persist(tokens, state.user);
      replace({ ...state, tokens });
    },

    patchCompany(fields: Partial<SessionCompany>) {
      if (!state.tokens || !state.user) return;
      const user = { ...state.user, company: { ...state.user.company, ...fields } };
      persist(state.tokens, user);
      replace({ ...state, user });
    },

    setPhase(phase: SessionPhase) {
      if (!state.tokens || phase === 'anonymous' || phase === state.phase) return;
      replace({ ...state, phase });
    },

    clear(removeLegacy: boolean) {
      storage.remove(SESSION_KEY);
      if (removeLegacy) storage.remove(LEGACY_KEY);
      replace(ANONYMOUS);
    },
  };
}
