import { useEffect } from 'react';
import { Button, Dialog, DialogContent } from '@shell/ui';
import type { ConfirmOptions } from './confirm-dialog';

export interface ConfirmDialogViewProps {
  /** The open question, or null when none is open. */
  pending: ConfirmOptions | null;
  busy: boolean;
  onAnswer: (confirmed: boolean) => void;
  onConfirm: () => void;
  onLoaded: () => void;
}

/** What the confirmation looks like: an alert dialog whose buttons stay busy while its action runs. */
export default function ConfirmDialogView({
  pending,
  busy,
  onAnswer,
  onConfirm,
  onLoaded,
}: ConfirmDialogViewProps) {
  useEffect(onLoaded, [onLoaded]);
  const destructive = (pending?.tone ?? 'destructive') === 'destructive';
  const guard = (event: Event) => {
    if (busy) event.preventDefault();
  };
  return (
    <Dialog
      open={pending !== null}
      onOpenChange={(open) => {
        if (!open && !busy) onAnswer(false);
      }}
    >
      {pending ? (
        <DialogContent
          role="alertdialog"
          title={pending.title}
          description={pending.message}
          size="sm"
          hideClose={busy}
          onEscapeKeyDown={guard}
          onPointerDownOutside={guard}
          onInteractOutside={guard}
          footer={
            <>
              {/* A destructive question starts on the safe answer, so Enter alone never deletes. */}
              <Button
                variant="outline"
                disabled={busy}
                onClick={() => onAnswer(false)}
                autoFocus={destructive}
              >
                {pending.cancelLabel ?? 'Vazgeç'}
              </Button>
              <Button
                variant={destructive ? 'danger' : 'primary'}
                loading={busy}
                onClick={onConfirm}
                autoFocus={!destructive}
              >
                {pending.confirmLabel ?? 'Sil'}
              </Button>
            </>
          }
        />
      ) : null}
    </Dialog>
  );
}
