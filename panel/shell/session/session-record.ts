export type Id = number | string;

export interface Token {
  token: string;
  expires: string;
}

export interface TokenPair {
  access: Token;
  refresh: Token;
}

export interface SessionCompany {
  id: Id;
  company_name?: string;
  is_maintance?: boolean;
  web_site?: string;
  stamp?: string;
  [field: string]: unknown;
}

export interface SiteFlags {
  engine: 'legacy' | 'v2';
  has_v2_pages: boolean;
}

export interface SessionUser {
  id: Id;
  company_id: Id;
  company: SessionCompany;
  branches?: SessionCompany[];
  authorization_keys?: string[];
  authorization?: { authorization_name?: string; [field: string]: unknown };
  name?: string;
  surname?: string;
  email?: string;
  is_two_factor?: boolean;
  password_update_recommended?: boolean;
  site?: SiteFlags;
  [field: string]: unknown;
}

/** What login, two-factor, registration and branch change answer. */
export interface SignInAnswer {
  tokens?: TokenPair | null;
  user?: SessionUser | null;
  site?: unknown;
}

export interface SessionRecord {
  v: 1;
  tokens: TokenPair;
  user: SessionUser;
}

export const SESSION_KEY = 'kelvora.session.v1';
export const LEGACY_KEY = 'persist:root';
export const LEGACY_IMPORTED_KEY = 'kelvora.legacy-imported';

export function isObject(value: unknown): value is Record<string, unknown> {
  return value !== null && typeof value === 'object' && !Array.isArray(value);
}

export function isUsableId(value: unknown): value is Id {
  return (
    (typeof value === 'number' && Number.isFinite(value)) ||
    (typeof value === 'string' && value.trim() !== '')
  );
}

/** Tokens and user are usable when the access token is a non-empty text and the ids are present. */
export function isUsableSession(tokens: unknown, user: unknown): boolean {
  if (!isObject(tokens) || !isObject(tokens.access)) return false;
  const token = tokens.access.token;
  if (typeof token !== 'string' || token === '') return false;
  if (!isObject(user) || !isUsableId(user.id) || !isUsableId(user.company_id)) return false;
  return isObject(user.company) && isUsableId(user.company.id);
}

/** A stored record, or null when it is absent, corrupt or of another version. */
export function readRecord(value: unknown): SessionRecord | null {
  if (!isObject(value) || value.v !== 1) return null;
  if (!isUsableSession(value.tokens, value.user)) return null;
  return { v: 1, tokens: value.tokens as unknown as TokenPair, user: value.user as unknown as SessionUser };
}

/** The permission ids of a user: its non-empty `authorization_keys`. */
export function permissionsOf(user: SessionUser | null | undefined): ReadonlySet<string> {
  const keys = Array.isArray(user?.authorization_keys) ? user.authorization_keys : [];
  return new Set(keys.filter((key): key is string => typeof key === 'string' && key !== ''));
}

export function normalizeSite(site: unknown): SiteFlags {
  const flags = isObject(site) ? site : {};
  return { engine: flags.engine === 'v2' ? 'v2' : 'legacy', has_v2_pages: flags.has_v2_pages === true };
}

/** The earlier panel's signed-in record, when it holds a usable session. */
export function readLegacyRecord(text: string | null): SessionRecord | null {
  if (text === null) return null;
  try {
    const root: unknown = JSON.parse(text);
    if (!isObject(root)) return null;
    const auth: unknown = typeof root.auth === 'string' ? JSON.parse(root.auth) : root.auth;
    if (!isObject(auth) || auth.isAuthorized !== true) return null;
    return readRecord({ v: 1, tokens: auth.tokens, user: auth.user });
  } catch {
    return null;
  }
}
