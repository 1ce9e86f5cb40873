// Kept apart from the form rules: the guards run on every start, the forms' validation only on the sign-in pages.

/** An in-app path that is safe to return to after signing in. */
export function isSafeReturnPath(path: unknown): path is string {
  if (typeof path !== 'string' || !path.startsWith('/') || path.startsWith('//')) return false;
  const pathname = path.split(/[?#]/)[0];
  if (pathname.startsWith('/\\')) return false;
  return pathname !== '/auth' && !pathname.startsWith('/auth/') && pathname !== '/logout';
}

/** Reads the `from` that navigation carried in its state, when it is safe. */
export function carriedFrom(state: unknown): string | undefined {
  const from = state && typeof state === 'object' ? (state as { from?: unknown }).from : undefined;
  return isSafeReturnPath(from) ? from : undefined;
}
