import type { ReactNode } from 'react';

/** Holds the confirmation dialog of the list pages; the dialog itself joins with them. */
export function ConfirmProvider({ children }: { children: ReactNode }) {
  return <>{children}</>;
}
