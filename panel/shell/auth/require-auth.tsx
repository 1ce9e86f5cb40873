import type { ReactNode } from 'react';
import { Navigate, useLocation } from 'react-router';
import { session, useSession } from '../session';
import { isSafeReturnPath } from './return-path';

/** The signed-in area: without a session, the login page, remembering where the user was going. */
export function RequireAuth({ children }: { children: ReactNode }) {
  const { isAuthenticated } = useSession();
  const location = useLocation();
  if (isAuthenticated) return <>{children}</>;
  const from = `${location.pathname}${location.search}${location.hash}`;
  const remember = isSafeReturnPath(from) && !session.isSigningOut();
  return <Navigate to="/auth/login" replace state={remember ? { from } : undefined} />;
}
