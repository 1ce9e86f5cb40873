import {
  createContext,
  lazy,
  Suspense,
  useCallback,
  useContext,
  useRef,
  useState,
  type ReactNode,
} from 'react';
import { reportUnexpected, toast } from '@shell/api';

const ConfirmDialogView = lazy(() => import('./confirm-dialog-view'));

export interface ConfirmOptions {
  title: ReactNode;
  message?: ReactNode;
  confirmLabel?: string;
  cancelLabel?: string;
  tone?: 'destructive' | 'primary';
  successMessage?: string;
  /** Runs on confirm with the buttons busy; a failure keeps the dialog open. */
  onConfirm?: () => unknown;
}

/** Asks for a confirmation; answers whether it was confirmed and its action completed. */
export type Confirm = (options: ConfirmOptions) => Promise<boolean>;

const ConfirmContext = createContext<Confirm | null>(null);

interface Pending {
  options: ConfirmOptions;
  answer: (confirmed: boolean) => void;
}

/** One confirmation at a time for everything under the application root. */
export function ConfirmDialogProvider({ children }: { children: ReactNode }) {
  const [pending, setPending] = useState<Pending | null>(null);
  const [busy, setBusy] = useState(false);
  const [loaded, setLoaded] = useState(false);
  const markLoaded = useCallback(() => setLoaded(true), []);
  const current = useRef<Pending | null>(null);

  const finish = useCallback((confirmed: boolean) => {
    const open = current.current;
    current.current = null;
    setPending(null);
    setBusy(false);
    open?.answer(confirmed);
  }, []);

  const confirm = useCallback<Confirm>(
    (options) =>
      new Promise<boolean>((resolve) => {
        // A newer question answers the open one with "not confirmed".
        current.current?.answer(false);
        const next = { options, answer: resolve };
        current.current = next;
        setBusy(false);
        setPending(next);
      }),
    [],
  );

  const run = async () => {
    const open = current.current;
    if (!open) return;
    setBusy(true);
    try {
      await open.options.onConfirm?.();
    } catch (error) {
      if (current.current === open) setBusy(false);
      reportUnexpected('ConfirmDialog', error);
      return;
    }
    if (current.current !== open) return;
    if (open.options.successMessage) toast.success(open.options.successMessage);
    finish(true);
  };

  return (
    <ConfirmContext.Provider value={confirm}>
      {children}
      {/* The dialog's code loads with the first question, not with the start page; once loaded it
          stays mounted, so closing animates and returns focus like every other dialog. */}
      {pending || loaded ? (
        <Suspense fallback={null}>
          <ConfirmDialogView
            pending={pending?.options ?? null}
            busy={busy}
            onAnswer={finish}
            onConfirm={() => void run()}
            onLoaded={markLoaded}
          />
        </Suspense>
      ) : null}
    </ConfirmContext.Provider>
  );
}

/** The application's confirmation dialog. */
export function useConfirm(): Confirm {
  const confirm = useContext(ConfirmContext);
  if (!confirm) throw new Error('useConfirm: ConfirmDialogProvider altında kullanılmalı.');
  return confirm;
}
