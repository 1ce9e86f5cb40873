import { useQuery } from '@tanstack/react-query';
import { useMemo, useState } from 'react';
import { useFieldArray, type UseFormReturn } from 'react-hook-form';
import { z } from 'zod';
import { FormDialog } from '@shell/dialogs';
import { formatMoney } from '@shell/format';
import { useCompanyScope } from '@shell/session';
import { Button, Field, FormDateField, FormTimeField, Input, MoneyInput, Switch, Textarea } from '@shell/ui';
import {
  buyerCandidatesQuery,
  codeListsQuery,
  useArchiveMutation,
  type PortalCredentials,
} from '../api/earchive-calls';
import {
  buyerFields,
  candidateLabel,
  draftBody,
  draftTotals,
  lira,
  newLine,
  VAT_RATES,
  type BuyerCandidate,
  type DraftForm,
} from '../api/invoice-draft';
import { nowTime, turkeyDay } from './archive-dates';
import { NativeSelect } from './native-select';
import { TaxCalculatorDialog } from './tax-calculator-dialog';

const FILL = 'Lütfen bu alanı doldurun.';
const EMAIL =
  /^[^\s@]+@([A-Za-z0-9](?:[A-Za-z0-9-]{0,61}[A-Za-z0-9])?)(\.[A-Za-z0-9](?:[A-Za-z0-9-]{0,61}[A-Za-z0-9])?)+$/;

const lineSchema = z.object({
  name: z.string().trim().min(1, FILL),
  quantity: z
    .number({ message: FILL })
    .nullable()
    .refine((v): boolean => v !== null, FILL)
    .refine((v) => (v ?? 0) > 0, "Lütfen 0'dan büyük değer belirtin."),
  unitType: z.string().min(1, FILL),
  unitPrice: z
    .number()
    .nullable()
    .refine((v): boolean => v !== null, FILL),
  vatRate: z.number().refine((v) => (VAT_RATES as readonly number[]).includes(v), 'Vergi oranını seçiniz.'),
});

const schema = z
  .object({
    isCompany: z.boolean(),
    buyerId: z.string(),
    date: z.string().min(1, FILL),
    time: z.string().min(1, FILL),
    buyerTitle: z.string(),
    buyerFirstName: z.string(),
    buyerLastName: z.string(),
    taxOffice: z.string(),
    taxOrIdentityNumber: z.string(),
    fullAddress: z.string(),
    email: z
      .string()
      .refine((v) => !v.trim() || EMAIL.test(v.trim()), 'Lütfen geçerli bir e-posta adresi girin.'),
    phoneNumber: z.string(),
    city: z.string(),
    district: z.string(),
    country: z.string().min(1, FILL),
    currency: z.string().min(1, FILL),
    invoiceType: z.string().min(1, FILL),
    note: z.string(),
    products: z.array(lineSchema).min(1, 'Lütfen zorunlu olan tüm alanları doldurun.'),
  })
  .superRefine((values, ctx) => {
    const need = (path: keyof typeof values, ok: boolean, message = FILL) => {
      if (!ok) ctx.addIssue({ code: 'custom', path: [path], message });
    };
    if (values.isCompany) {
      need('buyerTitle', values.buyerTitle.trim() !== '');
      need('taxOffice', values.taxOffice.trim() !== '');
      need(
        'taxOrIdentityNumber',
        /^\d{10}$/.test(values.taxOrIdentityNumber),
        'Vergi numarası 10 haneli olmalıdır.',
      );
    } else {
      need('buyerFirstName', values.buyerFirstName.trim() !== '');
      need('buyerLastName', values.buyerLastName.trim() !== '');
      need(
        'taxOrIdentityNumber',
        /^\d{11}$/.test(values.taxOrIdentityNumber),
        'T.C. kimlik numarası 11 haneli olmalıdır.',
      );
    }
  });
type Values = z.infer<typeof schema>;

function freshValues(isCompany: boolean, buyer: BuyerCandidate | null): Values {
  return {
    isCompany,
    buyerId: buyer ? String(buyer.id) : '',
    date: turkeyDay(),
    time: nowTime(),
    ...buyerFields(buyer),
    city: '',
    district: '',
    country: 'Türkiye',
    currency: 'TRY',
    invoiceType: '',
    note: '',
    products: [newLine()],
  };
}

const tl = (kurus: number) => formatMoney(lira(kurus)).replace('₺', 'TL');

export interface DraftTarget {
  /** The payment the draft is made for, with its registration as the buyer. */
  paymentId?: number;
  registrationId?: number;
}

/** "Fatura Taslağı Oluştur": a new draft by hand, or for one payment. */
export function DraftInvoiceSheet({
  target,
  credentials,
  onClose,
}: {
  target: DraftTarget | null;
  credentials: PortalCredentials | null;
  onClose: () => void;
}) {
  const { companyId } = useCompanyScope();
  const candidates = useQuery(buyerCandidatesQuery(companyId));
  const codes = useQuery(codeListsQuery(companyId));
  const create = useArchiveMutation<Record<string, unknown>>('/payments/gib/draft-invoice', {
    reloadPayments: true,
  });
  const [calculator, setCalculator] = useState(false);
  const registrationId = target?.registrationId;
  const registration = useMemo(
    () =>
      registrationId
        ? ((candidates.data ?? []).find(
            (c) => !c.is_company && !c.is_current_account && c.id === registrationId,
          ) ?? null)
        : null,
    [candidates.data, registrationId],
  );
  // Each opening (a new target) starts afresh: now, and the payment's registration (or nobody) as the buyer.
  const values = useMemo(() => (target ? freshValues(false, registration) : null), [target, registration]);

  return (
    <>
      <FormDialog<Values>
        open={target !== null}
        onOpenChange={(open) => (open ? undefined : onClose())}
        title="Fatura Taslağı Oluştur"
        size="sheet"
        schema={schema}
        defaultValues={freshValues(false, null)}
        values={values}
        submitLabel="Taslak Fatura Oluştur"
        successMessage="Taslak faturanız başarıyla oluşturuldu. Faturanızı imzalamanız gerekmektedir."
        onSubmit={async (form) => {
          const body = draftBody(form as DraftForm, { paymentRowId: target?.paymentId ?? null });
          await create.mutateAsync({ ...body, ...credentials });
        }}
      >
        {(form) => (
          <DraftFields
            form={form}
            candidates={candidates.data ?? []}
            codes={codes.data}
            lockedBuyer={Boolean(registration) && !form.watch('isCompany')}
            onCalculator={() => setCalculator(true)}
          />
        )}
      </FormDialog>
      <TaxCalculatorDialog open={calculator} onOpenChange={setCalculator} />
    </>
  );
}

function DraftFields({
  form,
  candidates,
  codes,
  lockedBuyer,
  onCalculator,
}: {
  form: UseFormReturn<Values>;
  candidates: BuyerCandidate[];
  codes:
    | {
        countries: { type: string; name: string }[];
        currencies: { type: string; name: string }[];
        invoiceTypes: { type: string; name: string }[];
        unitTypes: { type: string; name: string }[];
      }
    | undefined;
  lockedBuyer: boolean;
  onCalculator: () => void;
}) {
  const lines = useFieldArray({ control: form.control, name: 'products' });
  const isCompany = form.watch('isCompany');
  const products = form.watch('products');
  const totals = draftTotals(products);
  const errors = form.formState.errors;
  const shown = candidates.filter((c) => Boolean(c.is_company) === isCompany);
  const keep = (name: keyof Values) => ({ ...form.getValues(), [name]: form.getValues(name) });

  const chooseBuyer = (id: string) => {
    const buyer = shown.find((c) => String(c.id) === id && Boolean(c.is_company) === isCompany) ?? null;
    form.reset({ ...keep('buyerId'), ...buyerFields(buyer), buyerId: id, isCompany });
  };

  return (
    <div className="grid gap-4">
      <Switch
        label="Kurumsal Fatura"
        checked={isCompany}
        onCheckedChange={(on) =>
          form.reset({ ...form.getValues(), ...buyerFields(null), buyerId: '', isCompany: on })
        }
      />
      <Field label="Kayıt seçin">
        <NativeSelect
          value={form.watch('buyerId')}
          disabled={lockedBuyer}
          onChange={(e) => chooseBuyer(e.target.value)}
        >
          <option value="">{shown.length === 0 ? 'Kişi bulunamadı' : 'Kayıt seçin'}</option>
          {shown.map((c) => (
            <option key={`${c.is_current_account ? 'c' : 'r'}-${c.id}`} value={String(c.id)}>
              {candidateLabel(c)}
            </option>
          ))}
        </NativeSelect>
      </Field>
      <div className="grid grid-cols-1 gap-3 sm:grid-cols-2">
        <Field label="Fatura Düzenleme Tarihi" required error={errors.date?.message}>
          <FormDateField control={form.control} name="date" />
        </Field>
        <Field label="Fatura Düzenleme Saati" required error={errors.time?.message}>
          <FormTimeField control={form.control} name="time" seconds />
        </Field>
        {isCompany ? (
          <>
            <Field label="Ünvanı" required error={errors.buyerTitle?.message}>
              <Input {...form.register('buyerTitle')} />
            </Field>
            <Field label="Vergi Dairesi" required error={errors.taxOffice?.message}>
              <Input {...form.register('taxOffice')} />
            </Field>
          </>
        ) : (
          <>
            <Field label="Adı" required error={errors.buyerFirstName?.message}>
              <Input {...form.register('buyerFirstName')} />
            </Field>
            <Field label="Soyadı" required error={errors.buyerLastName?.message}>
              <Input {...form.register('buyerLastName')} />
            </Field>
          </>
        )}
        <Field
          label={isCompany ? 'Vergi Numarası' : 'T.C Kimlik Numarası'}
          required
          error={errors.taxOrIdentityNumber?.message}
        >
          <Input
            inputMode="numeric"
            maxLength={isCompany ? 10 : 11}
            {...form.register('taxOrIdentityNumber')}
          />
        </Field>
        <Field label="Telefon">
          <Input inputMode="tel" {...form.register('phoneNumber')} />
        </Field>
        <Field label="Email" error={errors.email?.message}>
          <Input type="email" {...form.register('email')} />
        </Field>
        <Field label="Tam Adres">
          <Input {...form.register('fullAddress')} />
        </Field>
        <Field label="İlçe">
          <Input {...form.register('district')} />
        </Field>
        <Field label="İl">
          <Input {...form.register('city')} />
        </Field>
        <Field label="Ülke" required error={errors.country?.message}>
          <NativeSelect {...form.register('country')}>
            {(codes?.countries ?? [{ type: 'Türkiye', name: 'Türkiye' }]).map((row) => (
              <option key={row.type} value={row.type}>
                {row.name}
              </option>
            ))}
          </NativeSelect>
        </Field>
        <Field label="Para Birimi" required error={errors.currency?.message}>
          <NativeSelect {...form.register('currency')}>
            {(codes?.currencies ?? [{ type: 'TRY', name: 'Türk Lirası' }]).map((row) => (
              <option key={row.type} value={row.type}>
                {row.name}
              </option>
            ))}
          </NativeSelect>
        </Field>
        <Field label="Fatura Tipi" required error={errors.invoiceType?.message}>
          <NativeSelect {...form.register('invoiceType')}>
            <option value="">Fatura tipi seçin</option>
            {(codes?.invoiceTypes ?? []).map((row) => (
              <option key={row.type} value={row.type}>
                {row.name}
              </option>
            ))}
          </NativeSelect>
        </Field>
      </div>

      <fieldset className="grid gap-3">
        <legend className="mb-2 flex w-full items-center justify-between font-semibold">
          Ürün / Hizmetler
          <span className="flex gap-2">
            <Button type="button" variant="outline" size="sm" onClick={onCalculator}>
              KDV Hesaplama
            </Button>
            <Button type="button" variant="outline" size="sm" onClick={() => lines.append(newLine())}>
              Ürün Ekle
            </Button>
          </span>
        </legend>
        {errors.products?.message ? (
          <p role="alert" className="text-sm text-app-danger">
            {errors.products.message}
          </p>
        ) : null}
        {lines.fields.map((field, index) => {
          const lineErrors = errors.products?.[index];
          return (
            <div
              key={field.id}
              className="grid grid-cols-1 items-end gap-2 rounded border border-app-border p-2 sm:grid-cols-6"
            >
              <Field
                label="Ürün Hizmet Adı"
                required
                error={lineErrors?.name?.message}
                className="sm:col-span-2"
              >
                <Input {...form.register(`products.${index}.name`)} />
              </Field>
              <Field label="Miktar" required error={lineErrors?.quantity?.message}>
                <Input
                  type="number"
                  min={0}
                  step={1}
                  {...form.register(`products.${index}.quantity`, {
                    setValueAs: (v: unknown) =>
                      v === '' || v === null || v === undefined ? null : Math.trunc(Number(v)),
                  })}
                />
              </Field>
              <Field label="Tip" required error={lineErrors?.unitType?.message}>
                <NativeSelect {...form.register(`products.${index}.unitType`)}>
                  <option value="">Seçin</option>
                  {(codes?.unitTypes ?? []).map((row) => (
                    <option key={row.type} value={row.type}>
                      {row.name}
                    </option>
                  ))}
                </NativeSelect>
              </Field>
              <Field label="Birim Fiyatı (KDV Hariç)" required error={lineErrors?.unitPrice?.message}>
                <MoneyInput
                  value={form.watch(`products.${index}.unitPrice`)}
                  onChange={(value) =>
                    form.setValue(`products.${index}.unitPrice`, value, {
                      shouldDirty: true,
                      shouldValidate: form.formState.isSubmitted,
                    })
                  }
                />
              </Field>
              <Field label="KDV Oranı" required error={lineErrors?.vatRate?.message}>
                <NativeSelect {...form.register(`products.${index}.vatRate`, { valueAsNumber: true })}>
                  {VAT_RATES.map((r) => (
                    <option key={r} value={r}>
                      %{r}
                    </option>
                  ))}
                </NativeSelect>
              </Field>
              <div className="sm:col-span-6 flex justify-end">
                <Button type="button" variant="outline" size="sm" onClick={() => lines.remove(index)}>
                  Ürünü Kaldır
                </Button>
              </div>
            </div>
          );
        })}
      </fieldset>
      <Field label="Fatura Notu">
        <Textarea rows={2} {...form.register('note')} />
      </Field>
      <dl className="grid justify-end gap-1 text-right text-sm" aria-live="polite">
        <div>
          <dt className="inline">KDV Hariç Toplam Tutar: </dt>
          <dd className="inline font-semibold">{tl(totals.net)}</dd>
        </div>
        <div>
          <dt className="inline">KDV Tutarı: </dt>
          <dd className="inline font-semibold">{tl(totals.tax)}</dd>
        </div>
        <div>
          <dt className="inline">KDV Dahil Toplam Tutar: </dt>
          <dd className="inline font-semibold">{tl(totals.gross)}</dd>
        </div>
      </dl>
    </div>
  );
}
