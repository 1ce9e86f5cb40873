import { useQuery } from '@tanstack/react-query';
import { z } from 'zod';
import { FormDialog } from '@shell/dialogs';
import { formatMoney } from '@shell/format';
import { useCompanyScope } from '@shell/session';
import { Field, Textarea } from '@shell/ui';
import { fieldControlClasses } from '@shell/ui/input';
import { AccountSelect, banksQuery, cashesQuery } from '@modules/finance-accounts';
import { transferDescription } from '../api/payment-actions';
import { usePaymentTransfer, type PaymentRow } from '../api/payment-calls';

interface TransferValues {
  target: '' | 'banka' | 'kasa';
  target_id: string;
  description: string;
}

const schema = z
  .object({ target: z.enum(['', 'banka', 'kasa']), target_id: z.string(), description: z.string() })
  .superRefine((values, context) => {
    if (!values.target) context.addIssue({ code: 'custom', path: ['target'], message: 'Hedef seçin.' });
    else if (!values.target_id)
      context.addIssue({ code: 'custom', path: ['target_id'], message: 'Hedef seçin.' });
  }) as unknown as z.ZodType<TransferValues>;

const empty: TransferValues = { target: '', target_id: '', description: '' };

/**
 * "Virman Oluştur": moves a payment's money to another register or bank account. The transfer names the
 * payment, so the services lock it in the same step and a second transfer of it is refused.
 */
export function TransferDialog({ payment, onClose }: { payment: PaymentRow | null; onClose: () => void }) {
  const { companyId } = useCompanyScope();
  const cashes = useQuery(cashesQuery(companyId)).data ?? [];
  const banks = useQuery(banksQuery(companyId)).data ?? [];
  const transfer = usePaymentTransfer();
  const fromCash = Boolean(payment?.cash_id);
  const sourceKey = (fromCash ? payment?.cash_id : payment?.bank_id) ?? '';
  const sourceName = fromCash
    ? cashes.find((row) => row.unique_id === sourceKey)?.name
    : banks.find((row) => row.unique_id === sourceKey)?.account_name;
  return (
    <FormDialog<TransferValues>
      open={payment !== null}
      onOpenChange={(open) => {
        if (!open) onClose();
      }}
      title="Virman Oluştur"
      schema={schema}
      defaultValues={empty}
      submitLabel="Oluştur"
      successMessage="Virman başarıyla oluşturuldu."
      onSubmit={async (values) => {
        if (!payment || !values.target) return;
        await transfer.mutateAsync({
          description: transferDescription(values.description, payment),
          target: values.target,
          target_id: values.target_id,
          price: Number(payment.price),
          source_id: sourceKey,
          source: fromCash ? 'kasa' : 'banka',
          payment_id: payment.id,
        });
        onClose();
      }}
    >
      {(form) => {
        const target = form.watch('target');
        const errors = form.formState.errors;
        return (
          <div className="grid gap-4">
            <dl className="grid grid-cols-[auto_1fr] gap-x-3 gap-y-1 text-sm">
              <dt className="font-medium">Kaynak</dt>
              <dd>{fromCash ? 'Kasa' : 'Banka'}</dd>
              <dt className="font-medium">{fromCash ? 'Kaynak Kasa' : 'Kaynak Banka'}</dt>
              <dd>{sourceName ?? sourceKey}</dd>
              <dt className="font-medium">Tutar</dt>
              <dd>{formatMoney(payment?.price)}</dd>
            </dl>
            <Field label="Hedef" required error={errors.target?.message}>
              <select
                className={fieldControlClasses}
                {...form.register('target', {
                  onChange: () => form.setValue('target_id', '', { shouldDirty: true }),
                })}
              >
                <option value="">-</option>
                <option value="banka">Banka</option>
                <option value="kasa">Kasa</option>
              </select>
            </Field>
            <Field
              label={target === 'banka' ? 'Hedef Banka Seçimi' : 'Hedef Kasa Seçimi'}
              required
              error={errors.target_id?.message}
            >
              <AccountSelect
                type={target === 'banka' ? 'bank' : 'cash'}
                value={form.watch('target_id')}
                onValueChange={(key) => form.setValue('target_id', key, { shouldDirty: true })}
                placeholder={target === 'banka' ? 'Banka Seçin' : 'Kasa Seçin'}
                emptyText={target === 'banka' ? 'Banka Bulunamadı' : 'Kasa Bulunamadı'}
              />
            </Field>
            <Field label="Açıklama">
              <Textarea rows={3} {...form.register('description')} />
            </Field>
          </div>
        );
      }}
    </FormDialog>
  );
}
