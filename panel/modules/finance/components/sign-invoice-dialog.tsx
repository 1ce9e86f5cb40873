import { z } from 'zod';
import { FormDialog } from '@shell/dialogs';
import { Field, Input } from '@shell/ui';
import { useArchiveMutation, type InvoiceRow, type PortalCredentials } from '../api/earchive-calls';

const schema = z.object({ sms_code: z.string().trim().min(1, 'Lütfen sms kodunu belirtin.') });
type Values = z.infer<typeof schema>;

export interface SigningRequest {
  rows: InvoiceRow[];
  operationId: string;
  credentials: PortalCredentials;
  multiple: boolean;
}

/** "Taslak Fatura İmzala": the code sent by SMS signs one draft or the ticked ones. */
export function SignInvoiceDialog({
  request,
  onClose,
}: {
  request: SigningRequest | null;
  onClose: () => void;
}) {
  const sign = useArchiveMutation<Record<string, unknown>>('/payments/gib/draft-invoice-approve');
  const one = request?.rows.length === 1 && !request.multiple ? request.rows[0] : null;
  return (
    <FormDialog<Values>
      open={request !== null}
      onOpenChange={(open) => (open ? undefined : onClose())}
      title="Taslak Fatura İmzala"
      schema={schema}
      defaultValues={{ sms_code: '' }}
      submitLabel="İmzala"
      successMessage="Fatura başarıyla imzalandı."
      onSubmit={async (values) => {
        if (!request) return;
        const { credentials, operationId } = request;
        await sign.mutateAsync({
          ...credentials,
          sms_code: values.sms_code.trim(),
          operationId,
          invoicesToBeSigned: one ? [{ ...one, ...credentials, operationId }] : request.rows,
        });
      }}
    >
      {(form) => (
        <>
          <p className="text-sm">
            {one ? (
              <>
                <strong>{one.documentNumber}</strong> doküman numaralı taslak fatura&apos;nın imzalanabilmesi
                için gönderilen sms kodunu girin
              </>
            ) : (
              <>
                <strong>{request?.rows.length ?? 0} adet</strong> taslak faturanın imzalanabilmesi için
                gönderilen sms kodunu girin
              </>
            )}
          </p>
          <Field label="SMS Kodu" required error={form.formState.errors.sms_code?.message}>
            <Input autoComplete="off" inputMode="numeric" {...form.register('sms_code')} />
          </Field>
        </>
      )}
    </FormDialog>
  );
}
