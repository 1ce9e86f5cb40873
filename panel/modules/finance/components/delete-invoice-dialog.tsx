import { z } from 'zod';
import { FormDialog } from '@shell/dialogs';
import { Field, Textarea } from '@shell/ui';
import { SIGNED, useArchiveMutation, type InvoiceRow, type PortalCredentials } from '../api/earchive-calls';

const schema = z.object({
  reason_for_deletion: z.string().trim().min(1, 'Lütfen fatura silme nedenini belirtin.'),
});
type Values = z.infer<typeof schema>;

export interface RemovalRequest {
  row: InvoiceRow;
  credentials: PortalCredentials;
}

/**
 * Deletes a draft, or cancels a signed invoice: a signed invoice is never deleted on the portal, it stays
 * listed as cancelled, so that case is worded as a cancellation.
 */
export function DeleteInvoiceDialog({
  request,
  onClose,
}: {
  request: RemovalRequest | null;
  onClose: () => void;
}) {
  const remove = useArchiveMutation<Record<string, unknown>>('/payments/gib/draft-invoice-delete', {
    reloadPayments: true,
  });
  const signed = request?.row.approvalStatus === SIGNED;
  return (
    <FormDialog<Values>
      open={request !== null}
      onOpenChange={(open) => (open ? undefined : onClose())}
      title={signed ? 'Fatura İptal Et' : 'Taslak Fatura Sil'}
      schema={schema}
      defaultValues={{ reason_for_deletion: '' }}
      submitLabel={signed ? 'İptal Et' : 'Sil'}
      tone="destructive"
      successMessage={signed ? 'Fatura başarıyla iptal edildi.' : 'Taslak fatura başarıyla silindi.'}
      onSubmit={async (values) => {
        if (!request) return;
        await remove.mutateAsync({
          ...request.credentials,
          reason_for_deletion: values.reason_for_deletion.trim(),
          billing_information: { ...request.row, ...request.credentials },
        });
      }}
    >
      {(form) => (
        <>
          <p className="text-sm">
            <strong>{request?.row.documentNumber}</strong> doküman numaralı{' '}
            {signed ? 'faturayı' : 'taslak fatura'}{' '}
            {signed
              ? 'iptal etmek istiyor musunuz? İptal edilen fatura portalda iptal edildi olarak kalır.'
              : 'bilgisini silmek istiyor musunuz?'}
          </p>
          <Field
            label={signed ? 'Fatura İptal Nedeni' : 'Fatura Silme Nedeni'}
            required
            error={form.formState.errors.reason_for_deletion?.message}
          >
            <Textarea rows={3} {...form.register('reason_for_deletion')} />
          </Field>
        </>
      )}
    </FormDialog>
  );
}
