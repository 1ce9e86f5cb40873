import { useEffect, useLayoutEffect, useRef, type ReactNode } from 'react';
import { useLocation, useNavigate } from 'react-router';
import { SplashScreen } from '../boot/splash-screen';
import { ensureBootstrapped } from './session-actions';
import { registerSessionNavigator } from './session-navigation';
import { useSession } from './use-session';

/** Restores the session once; the start screen covers the window while it is restored or switched. */
export function SessionGate({ children }: { children: ReactNode }) {
  ensureBootstrapped();
  const navigate = useNavigate();
  const location = useLocation();
  const locationRef = useRef(location);
  useLayoutEffect(() => {
    locationRef.current = location;
  });

  useEffect(
    () =>
      registerSessionNavigator({
        navigate: (to, options) => void navigate(to, options),
        location: () => locationRef.current,
      }),
    [navigate],
  );

  const { phase } = useSession();
  if (phase === 'restoring' || phase === 'switching') return <SplashScreen />;
  return <>{children}</>;
}
