import { useState } from 'react';
import { toast } from '@shell/api';
import { Button, type ButtonProps } from '@shell/ui';
import { exportWorkbook } from './export-workbook';
import type { WorkbookDefinition } from './workbook-definition';

export interface ExcelButtonProps extends Omit<ButtonProps, 'onClick'> {
  /** Built when clicked, so that the rows are the current ones. */
  definition: () => WorkbookDefinition | Promise<WorkbookDefinition>;
  label?: string;
}

/** Exports a workbook with a busy state; a failure is a toast and nothing is saved. */
export function ExcelButton({ definition, label = 'Excel', variant = 'outline', ...rest }: ExcelButtonProps) {
  const [busy, setBusy] = useState(false);
  const run = async () => {
    if (busy) return;
    setBusy(true);
    try {
      await exportWorkbook(await definition());
    } catch (error) {
      const message = error instanceof Error && error.message ? error.message : 'Bir hata oluştu';
      toast.error(message, { id: `err:${message}` });
    } finally {
      setBusy(false);
    }
  };
  return (
    <Button variant={variant} loading={busy} onClick={run} {...rest}>
      {label}
    </Button>
  );
}
