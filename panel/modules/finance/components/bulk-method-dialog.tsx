import { useMemo } from 'react';
import { z } from 'zod';
import { toast } from '@shell/api';
import { FormDialog } from '@shell/dialogs';
import { Alert } from '@shell/ui';
import { turkishToday } from '@modules/income-expenses';
import { accountsFor, bulkCount } from '../api/payment-actions';
import { usePaymentMethods, useBulkMethod, type PaymentRow } from '../api/payment-calls';
import { MethodAccountFormFields, refineMethodAccount, type MethodFormValues } from './method-account-fields';
import { SelectionSummary } from './selection-summary';

const empty: MethodFormValues = { payment_method_id: '', bank_id: null, cash_id: null, expiration_date: '' };

/** "Toplu Ödeme Yöntemi Değiştir": moves every selected payment to one method and its account. */
export function BulkMethodDialog({
  rows,
  onClose,
  onDone,
}: {
  rows: readonly PaymentRow[] | null;
  onClose: () => void;
  onDone: () => void;
}) {
  const methods = usePaymentMethods();
  const change = useBulkMethod();
  const today = turkishToday();
  const schema = useMemo(
    () =>
      z
        .object({
          payment_method_id: z.union([z.number(), z.literal('')]),
          bank_id: z.string().nullable(),
          cash_id: z.string().nullable(),
          expiration_date: z.string(),
        })
        .superRefine((values, context) =>
          refineMethodAccount(values, context, {
            methods,
            today,
            methodMessage: 'Lütfen ödeme yöntemi seçin.',
          }),
        ) as unknown as z.ZodType<MethodFormValues>,
    [methods, today],
  );
  const count = rows?.length ?? 0;
  return (
    <FormDialog<MethodFormValues>
      open={rows !== null}
      onOpenChange={(open) => {
        if (!open) onClose();
      }}
      title="Toplu Ödeme Yöntemi Değiştir"
      schema={schema}
      defaultValues={empty}
      submitLabel="Ödeme Yöntemini Güncelle"
      onSubmit={async (values) => {
        const method = methods.find((m) => m.id === values.payment_method_id);
        const answer = await change.mutateAsync({
          ids: (rows ?? []).map((row) => row.id),
          payment_method_id: Number(values.payment_method_id),
          ...accountsFor({ method, bank: values.bank_id, cash: values.cash_id, maturity: '' }),
        });
        toast.success(`${bulkCount(answer, 'updatedCount', count)} adet ödemenin ödeme yöntemi güncellendi.`);
        onDone();
      }}
    >
      {(form) => (
        <div className="grid gap-4">
          <Alert tone="info">{count} adet ödemenin ödeme yöntemini değiştirmek üzeresiniz.</Alert>
          <Alert tone="warning">
            <strong>Not:</strong> Online ödemeler (iyzico vb.) bu işleme dahil edilmez.
          </Alert>
          <SelectionSummary rows={rows ?? []} />
          <MethodAccountFormFields
            form={form}
            labels={{
              method: 'Yeni Ödeme Yöntemi',
              placeholder: 'Ödeme Yöntemi Seçin',
              bank: 'Banka',
              cash: 'Kasa',
            }}
            today={today}
            idPrefix="bulk-method"
          />
        </div>
      )}
    </FormDialog>
  );
}
