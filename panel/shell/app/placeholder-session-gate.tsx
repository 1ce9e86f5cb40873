import type { ReactNode } from 'react';

/** Stands where the session gate goes until the session is wired in: renders the panel as it is. */
export function PlaceholderSessionGate({ children }: { children: ReactNode }) {
  return <>{children}</>;
}
