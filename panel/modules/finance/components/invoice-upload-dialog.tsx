import { z } from 'zod';
import { FormDialog } from '@shell/dialogs';
import { Field } from '@shell/ui';
import { fieldControlClasses } from '@shell/ui/input';
import { useInvoiceFile, type PaymentRow } from '../api/payment-calls';

interface UploadValues {
  file: File | null;
}

const schema = z.object({
  file: z.custom<File | null>((value) => value instanceof File, 'Lütfen fatura yükleyin.'),
}) as unknown as z.ZodType<UploadValues>;

/** "Fatura Yükle": one PNG, JPEG or PDF file kept with the payment; the services check what it really is. */
export function InvoiceUploadDialog({
  payment,
  onClose,
}: {
  payment: PaymentRow | null;
  onClose: () => void;
}) {
  const { upload } = useInvoiceFile();
  return (
    <FormDialog<UploadValues>
      open={payment !== null}
      onOpenChange={(open) => {
        if (!open) onClose();
      }}
      title="Fatura Yükle"
      schema={schema}
      defaultValues={{ file: null }}
      submitLabel="Yükle"
      successMessage="Fatura başarıyla yüklendi"
      onSubmit={async (values) => {
        if (!payment || !values.file) return;
        await upload.mutateAsync({ paymentId: payment.id, file: values.file });
        onClose();
      }}
    >
      {(form) => (
        <Field label="Fatura Bilgisini Yükle" required error={form.formState.errors.file?.message}>
          <input
            type="file"
            className={fieldControlClasses}
            accept="image/png, image/jpeg, image/jpg, application/pdf"
            onChange={(event) =>
              form.setValue('file', event.target.files?.[0] ?? null, {
                shouldDirty: true,
                shouldValidate: true,
              })
            }
          />
        </Field>
      )}
    </FormDialog>
  );
}
