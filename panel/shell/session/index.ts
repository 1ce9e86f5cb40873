export { session } from './session';
export type { SessionPhase, SessionState, SessionStore } from './session-store';
export {
  SESSION_KEY,
  permissionsOf,
  type Id,
  type SessionCompany,
  type SessionUser,
  type SignInAnswer,
  type SiteFlags,
  type TokenPair,
} from './session-record';
export {
  applyPasswordChange,
  bootstrap,
  ensureBootstrapped,
  completeSignIn,
  endSession,
  refreshSessionUser,
  resetUserState,
  signOut,
  switchBranch,
  type RefreshResult,
  type RefreshStatus,
} from './session-actions';
export {
  useCompanyScope,
  useSession,
  useSessionUser,
  type CompanyScope,
  type SessionView,
} from './use-session';
export { SessionGate } from './session-gate';
