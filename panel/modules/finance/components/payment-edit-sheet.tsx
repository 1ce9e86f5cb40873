import { useMemo } from 'react';
import { Controller } from 'react-hook-form';
import { z } from 'zod';
import { FormDialog } from '@shell/dialogs';
import { Field, FormDateField, MoneyInput, Textarea } from '@shell/ui';
import { turkishToday } from '@modules/income-expenses';
import { accountsFor } from '../api/payment-actions';
import { usePaymentMethods, usePaymentUpdate, type PaymentRow } from '../api/payment-calls';
import { MethodAccountFormFields, refineMethodAccount, type MethodFormValues } from './method-account-fields';

interface EditValues extends MethodFormValues {
  transaction_date: string;
  price: number | null;
  payment_note: string;
}

const day = (value: string | undefined | null) => (value ?? '').slice(0, 10);

/**
 * "Ödeme Güncelle": the payment as loaded goes back with the form's fields in place; the amount only when the
 * user changed it, so an unedited amount is sent exactly as stored.
 */
export function PaymentEditSheet({ payment, onClose }: { payment: PaymentRow | null; onClose: () => void }) {
  const methods = usePaymentMethods();
  const update = usePaymentUpdate();
  const today = turkishToday();
  const storedMaturity = day(payment?.expiration_date);
  const schema = useMemo(
    () =>
      z
        .object({
          payment_method_id: z.union([z.number(), z.literal('')]),
          bank_id: z.string().nullable(),
          cash_id: z.string().nullable(),
          expiration_date: z.string(),
          transaction_date: z.string().min(1, 'Ödeme tarihi belirtin.'),
          price: z.number().nullable(),
          payment_note: z.string().trim().min(3, 'Ödeme notu belirtin.'),
        })
        .superRefine((values, context) => {
          refineMethodAccount(values, context, {
            methods,
            today,
            methodMessage: 'Ödeme yöntemi belirtin.',
            storedMaturity,
          });
          if (values.price === null || !(values.price > 0))
            context.addIssue({ code: 'custom', path: ['price'], message: 'Lütfen ödeme tutarını belirtin.' });
        }) as unknown as z.ZodType<EditValues>,
    [methods, today, storedMaturity],
  );
  const values: EditValues | null = payment
    ? {
        payment_method_id: Number(payment.payment_method_id ?? payment.payment_method?.id) || '',
        bank_id: payment.bank_id ?? null,
        cash_id: payment.cash_id ?? null,
        expiration_date: storedMaturity,
        transaction_date: day(payment.transaction_date),
        price: Number(payment.price),
        payment_note: payment.payment_note ?? '',
      }
    : null;
  return (
    <FormDialog<EditValues>
      open={payment !== null}
      onOpenChange={(open) => {
        if (!open) onClose();
      }}
      title="Ödeme Güncelle"
      size="sheet"
      schema={schema}
      defaultValues={values ?? ({} as EditValues)}
      values={values}
      submitLabel="Güncelle"
      successMessage="Ödeme başarıyla güncellendi."
      onSubmit={async (form, { changed }) => {
        if (!payment) return;
        const method = methods.find((m) => m.id === form.payment_method_id);
        await update.mutateAsync({
          ...payment,
          payment_method_id: form.payment_method_id,
          payment_note: form.payment_note,
          transaction_date: form.transaction_date,
          expiration_date: form.expiration_date,
          ...accountsFor({ method, bank: form.bank_id, cash: form.cash_id, maturity: form.expiration_date }),
          ...(changed.has('price') ? { price: form.price } : {}),
        });
        onClose();
      }}
    >
      {(form) => (
        <div className="grid gap-4">
          <MethodAccountFormFields
            form={form}
            labels={{
              method: 'Ödeme Yöntemi',
              placeholder: 'Ödeme yöntemi seçin',
              bank: 'Banka',
              cash: 'Kasa',
            }}
            today={today}
            idPrefix="payment-edit"
          />
          <Field label="Ödeme Tarihi" required error={form.formState.errors.transaction_date?.message}>
            <FormDateField control={form.control} name="transaction_date" max={today} />
          </Field>
          <Controller
            control={form.control}
            name="price"
            render={({ field }) => (
              <Field label="Ödenen Tutar" required error={form.formState.errors.price?.message}>
                <MoneyInput
                  ref={field.ref}
                  name={field.name}
                  value={field.value}
                  onBlur={field.onBlur}
                  onChange={field.onChange}
                />
              </Field>
            )}
          />
          <Field label="Not" required error={form.formState.errors.payment_note?.message}>
            <Textarea rows={3} {...form.register('payment_note')} />
          </Field>
        </div>
      )}
    </FormDialog>
  );
}
