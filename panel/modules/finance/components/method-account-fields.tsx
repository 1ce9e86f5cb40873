import { useQuery } from '@tanstack/react-query';
import type { UseFormReturn } from 'react-hook-form';
import type { z } from 'zod';
import { useCompanyScope } from '@shell/session';
import { DateField, Field } from '@shell/ui';
import { fieldControlClasses } from '@shell/ui/input';
import { AccountSelect } from '@modules/finance-accounts';
import { methodAccountErrors, type MethodAccount, type MethodAccountErrors } from '../api/payment-actions';
import { MATURITY_METHOD_ID, paymentMethodsQuery, type PaymentMethod } from '../api/payment-calls';

export interface MethodAccountFieldsProps {
  value: MethodAccount;
  onChange: (next: MethodAccount) => void;
  errors: MethodAccountErrors;
  labels: { method: string; placeholder: string; bank: string; cash: string };
  today: string;
  idPrefix: string;
}

/**
 * The payment method with the account it asks for: choosing a method clears both accounts, a bank method
 * shows the bank picker, a cash method the register picker, and the maturity method its date.
 */
export function MethodAccountFields({
  value,
  onChange,
  errors,
  labels,
  today,
  idPrefix,
}: MethodAccountFieldsProps) {
  const { companyId } = useCompanyScope();
  const methods = useQuery(paymentMethodsQuery(companyId));
  const { method } = value;
  return (
    <>
      <Field label={labels.method} required error={errors.method}>
        <select
          id={`${idPrefix}-method`}
          className={fieldControlClasses}
          value={method?.id ?? ''}
          onChange={(event) => {
            const id = event.target.value === '' ? null : Number(event.target.value);
            onChange({ ...value, method: methods.data?.find((m) => m.id === id), bank: null, cash: null });
          }}
        >
          <option value="">{labels.placeholder}</option>
          {(methods.data ?? []).map((m) => (
            <option key={m.id} value={m.id}>
              {m.name}
            </option>
          ))}
        </select>
      </Field>
      {method?.is_bank ? (
        <Field label={labels.bank} required error={errors.account}>
          <AccountSelect
            id={`${idPrefix}-bank`}
            type="bank"
            value={value.bank}
            onValueChange={(bank) => onChange({ ...value, bank })}
            placeholder="Banka Seçin"
            emptyText="Banka Bulunamadı"
          />
        </Field>
      ) : null}
      {method?.is_cash ? (
        <Field label={labels.cash} required error={errors.account}>
          <AccountSelect
            id={`${idPrefix}-cash`}
            type="cash"
            value={value.cash}
            onValueChange={(cash) => onChange({ ...value, cash })}
            placeholder="Kasa Seçin"
            emptyText="Kasa Bulunamadı"
          />
        </Field>
      ) : null}
      {method?.id === MATURITY_METHOD_ID ? (
        <Field label="Vade Tarihi:" required error={errors.maturity}>
          <DateField
            id={`${idPrefix}-maturity`}
            min={today}
            value={value.maturity}
            onValueChange={(maturity) => onChange({ ...value, maturity })}
          />
        </Field>
      ) : null}
    </>
  );
}

/** The four fields the method rules read, as a form keeps them. */
export interface MethodFormValues {
  payment_method_id: number | '';
  bank_id: string | null;
  cash_id: string | null;
  expiration_date: string;
}

/** Adds the method rules' findings to a form schema's issues, on the fields they concern. */
export function refineMethodAccount(
  values: MethodFormValues,
  context: z.RefinementCtx,
  rules: { methods: readonly PaymentMethod[]; today: string; methodMessage: string; storedMaturity?: string },
) {
  const method = rules.methods.find((m) => m.id === values.payment_method_id);
  const found = methodAccountErrors(
    { method, bank: values.bank_id, cash: values.cash_id, maturity: values.expiration_date },
    rules.today,
    { method: rules.methodMessage },
    rules.storedMaturity,
  );
  if (found.method) context.addIssue({ code: 'custom', path: ['payment_method_id'], message: found.method });
  if (found.account)
    context.addIssue({
      code: 'custom',
      path: [method?.is_bank ? 'bank_id' : 'cash_id'],
      message: found.account,
    });
  if (found.maturity)
    context.addIssue({ code: 'custom', path: ['expiration_date'], message: found.maturity });
}

/** The method and account fields of a form dialog, over the form's own values. */
export function MethodAccountFormFields<V extends MethodFormValues>({
  form,
  ...rest
}: { form: UseFormReturn<V> } & Omit<MethodAccountFieldsProps, 'value' | 'onChange' | 'errors'>) {
  const { companyId } = useCompanyScope();
  const methods = useQuery(paymentMethodsQuery(companyId)).data ?? [];
  const f = form as unknown as UseFormReturn<MethodFormValues>;
  const values = f.watch();
  const errors = f.formState.errors;
  const value: MethodAccount = {
    method: methods.find((m) => m.id === values.payment_method_id),
    bank: values.bank_id,
    cash: values.cash_id,
    maturity: values.expiration_date ?? '',
  };
  const options = { shouldDirty: true, shouldValidate: f.formState.isSubmitted };
  return (
    <MethodAccountFields
      {...rest}
      value={value}
      errors={{
        method: errors.payment_method_id?.message,
        account: (errors.bank_id ?? errors.cash_id)?.message,
        maturity: errors.expiration_date?.message,
      }}
      onChange={(next) => {
        f.setValue('payment_method_id', next.method?.id ?? '', options);
        f.setValue('bank_id', next.bank, options);
        f.setValue('cash_id', next.cash, options);
        f.setValue('expiration_date', next.method?.id === MATURITY_METHOD_ID ? next.maturity : '', options);
      }}
    />
  );
}
