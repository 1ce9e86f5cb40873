import { useEffect, type ReactNode } from 'react';
import { useNavigate } from 'react-router';
import { registerNavigator } from '../platform/internal-navigation';

/** Lets `platform.openInternal` navigate with the router from outside React. */
export function NavigationBridge({ children }: { children: ReactNode }) {
  const navigate = useNavigate();
  useEffect(() => registerNavigator((path) => void navigate(path)), [navigate]);
  return <>{children}</>;
}
