import type { ReactNode } from 'react';
import { ConfirmDialogProvider } from '@shell/dialogs';

/** Holds the one confirmation dialog that `useConfirm` opens anywhere under the application root. */
export function ConfirmProvider({ children }: { children: ReactNode }) {
  return <ConfirmDialogProvider>{children}</ConfirmDialogProvider>;
}
