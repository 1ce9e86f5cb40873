import {
  ApiError,
  apiClient,
  connectSession,
  errorText,
  hasKind,
  isApiError,
  isTransient,
  queryClient,
  toast,
} from '../api';
import { platform } from '../platform';
import { closePreview } from '../platform/preview-store';
import { currentLocation, navigateTo } from './session-navigation';
import {
  LEGACY_IMPORTED_KEY,
  LEGACY_KEY,
  SESSION_KEY,
  isObject,
  readLegacyRecord,
  readRecord,
} from './session-record';
import type { SessionCompany, SessionRecord, SessionUser, SignInAnswer, TokenPair } from './session-record';
import { session } from './session';

export type RefreshStatus = 'fresh' | 'superseded' | 'unreachable' | 'kept';

export interface RefreshResult {
  user: SessionUser | null;
  status: RefreshStatus;
}

export const RESTORE_TIMEOUT_MS = 10_000;

const accessToken = () => session.get().tokens?.access.token ?? null;

connectSession({ accessToken, onTokenRejected: (error) => endSession(error) });

/** Clears everything one user's work left behind: cached answers, secrets, the preview, push. */
export function resetUserState(): void {
  queryClient.clear();
  platform.secretStore.clear();
  closePreview();
  void Promise.resolve()
    .then(() => platform.notifications.teardown())
    .catch(() => {});
}

let refreshCalls = 0;
let lastAppliedCall = 0;

function describeFailure(error: unknown): string {
  if (isApiError(error)) return error.status ? `${error.status}: ${error.message}` : error.message;
  return error instanceof Error ? error.message : String(error);
}

/** Reloads the session user; failures other than a 401 keep the user the session has. */
export async function refreshSessionUser(timeoutMs?: number): Promise<RefreshResult> {
  const { tokens, user } = session.get();
  if (!tokens || !user) throw new Error('refreshSessionUser: oturum yok.');
  const token = tokens.access.token;
  const call = ++refreshCalls;
  const deadline = timeoutMs === undefined ? undefined : Date.now() + timeoutMs;

  for (let attempt = 1; ; attempt += 1) {
    try {
      const { data } = await apiClient.get<unknown>('/company/list', {
        params: { user_id: user.id, company_id: user.company.id },
        timeout: deadline === undefined ? undefined : Math.max(1, deadline - Date.now()),
      });
      if (!isObject(data)) throw new Error('oturum bilgisi nesne değil');
      if (accessToken() !== token || lastAppliedCall > call)
        return { user: session.get().user, status: 'superseded' };
      const current = session.get().user;
      const fresh = { ...(data as SessionUser) };
      // The list answer does not repeat the website flags fixed at sign-in.
      if (fresh.site === undefined && current?.site) fresh.site = current.site;
      session.setUser(fresh);
      lastAppliedCall = call;
      return { user: fresh, status: 'fresh' };
    } catch (error) {
      if (hasKind(error, 'unauthorized')) throw error;
      const transient = isApiError(error) && isTransient(error.kind);
      const inTime = deadline === undefined || Date.now() < deadline;
      if (transient && attempt < 2 && accessToken() === token && inTime) continue;
      console.warn(
        `Oturum bilgisi yenilenemedi; eldeki kullanıcıyla devam ediliyor (${describeFailure(error)}).`,
      );
      return { user: session.get().user, status: transient ? 'unreachable' : 'kept' };
    }
  }
}

/** Stores a sign-in answer and refreshes the user in the background. */
export function completeSignIn(answer: SignInAnswer): void {
  session.signIn(answer);
  void refreshSessionUser().catch(() => {});
}

function importLegacyRecord(): SessionRecord | null {
  const storage = platform.storage;
  if (storage.getRaw(LEGACY_IMPORTED_KEY) !== null) return null;
  storage.set(LEGACY_IMPORTED_KEY, true);
  const record = readLegacyRecord(storage.getRaw(LEGACY_KEY));
  if (record) storage.set(SESSION_KEY, record);
  return record;
}

let restoredToken: string | null = null;

function restoreUser(token: string) {
  if (restoredToken === token) return;
  restoredToken = token;
  void refreshSessionUser(RESTORE_TIMEOUT_MS)
    .catch(() => null)
    .then((result) => {
      if (session.get().phase === 'restoring') session.setPhase('ready');
      if (result?.status === 'unreachable' && accessToken() === token)
        void refreshSessionUser().catch(() => {});
    });
}

/** Restores the persisted session at start-up (or imports the earlier panel's once). */
export function bootstrap(): void {
  if (session.get().tokens) return;
  const record = readRecord(platform.storage.get(SESSION_KEY)) ?? importLegacyRecord();
  if (!record) return;
  session.restore(record.tokens, record.user);
  restoreUser(record.tokens.access.token);
}

let bootstrapped = false;

/** Runs `bootstrap` the first time only; the boot sequence and the session gate both ask for it. */
export function ensureBootstrapped(): void {
  if (bootstrapped) return;
  bootstrapped = true;
  bootstrap();
}

const isSignInAreaPath = (path: string) =>
  path === '/auth' || path.startsWith('/auth/') || path === '/logout';

/** Ends the session whose access token the service rejected, remembering where the user was. */
export function endSession(error: ApiError): void {
  const { tokens, phase } = session.get();
  if (!tokens) return;
  const location = currentLocation();
  const from = isSignInAreaPath(location.pathname)
    ? undefined
    : `${location.pathname}${location.search}${location.hash}`;
  session.clear(false);
  resetUserState();
  if (phase !== 'restoring') toast.error(error.message, { id: 'session-expired' });
  navigateTo('/auth/login', { replace: true, state: from ? { from } : undefined });
}

/** Signs the user out locally; the service is not called. */
export function signOut(): void {
  session.markSigningOut();
  session.clear(true);
  resetUserState();
  navigateTo('/auth/login', { replace: true });
}

/**
 * After the user changed the password in the account settings: the answer's tokens replace the
 * stored ones when both came back, and the recommendation to renew the password is dropped.
 */
export function applyPasswordChange(answer: unknown): void {
  const tokens = isObject(answer) ? answer.tokens : undefined;
  const usable = (token: unknown) => isObject(token) && typeof token.token === 'string' && token.token !== '';
  if (isObject(tokens) && usable(tokens.access) && usable(tokens.refresh))
    session.setTokens(tokens as unknown as TokenPair);
  const user = session.get().user;
  if (user) session.setUser({ ...user, password_update_recommended: false });
}

/** Moves the session to another branch of the institution. */
export async function switchBranch(branch: SessionCompany): Promise<void> {
  const { tokens, user, phase } = session.get();
  if (!tokens || !user) throw new Error('switchBranch: oturum yok.');
  if (phase === 'switching') return;
  const token = tokens.access.token;
  session.setPhase('switching');
  try {
    const { data } = await apiClient.post<SignInAnswer>('/auth/change/branch', {
      ...user,
      company_id: branch.id,
      company: branch,
    });
    if (accessToken() !== token) return;
    session.signIn(data);
    queryClient.clear();
    platform.secretStore.clear();
    await refreshSessionUser().catch(() => null);
    navigateTo('/dashboard', { replace: true });
  } catch (error) {
    if (!hasKind(error, 'canceled', 'unauthorized')) toast.error(errorText(error));
  } finally {
    session.setPhase('ready');
  }
}
