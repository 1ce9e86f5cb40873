import type { ReactNode } from 'react';
import { Navigate, useLocation } from 'react-router';
import { useSession } from '../session';
import { carriedFrom } from './return-path';

/** The sign-in pages: a signed-in user goes on to the page that sent them here, or home. */
export function SignInAreaGuard({ children }: { children: ReactNode }) {
  const { isAuthenticated } = useSession();
  const location = useLocation();
  if (!isAuthenticated) return <>{children}</>;
  return <Navigate to={carriedFrom(location.state) ?? '/'} replace />;
}
