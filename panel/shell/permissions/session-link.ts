/**
 * The one place where routes, menus, the frame and the realtime counters meet
 * the session. Everything in those folders reads the session through here.
 */
import {
  session,
  signOut as endByUser,
  switchBranch as changeBranch,
  useSession,
  type SessionCompany,
  type SessionUser,
  type SessionView,
} from '@shell/session';

export type CompanyLike = SessionCompany;
export type SessionUserLike = SessionUser;
export type SessionSnapshot = SessionView;

export function getSessionSnapshot() {
  return session.get();
}

export function useSessionSnapshot(): SessionSnapshot {
  return useSession();
}

export function usePermissionSet(): ReadonlySet<string> {
  return useSession().permissions;
}

export function switchBranch(branch: CompanyLike): Promise<void> {
  return changeBranch(branch);
}

export function signOut(): void {
  endByUser();
}
