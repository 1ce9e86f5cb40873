import { useQuery } from '@tanstack/react-query';
import { Controller, type UseFormReturn } from 'react-hook-form';
import { z } from 'zod';
import { formatMoney } from '@shell/format';
import { ListPage } from '@shell/list-page';
import { useListParams } from '@shell/lists';
import { useCompanyScope } from '@shell/session';
import { column } from '@shell/table';
import { Badge, cn, Field, MoneyInput, Textarea } from '@shell/ui';
import { fieldControlClasses } from '@shell/ui/input';
import { AccountSelect, banksQuery, cashesQuery } from '@modules/finance-accounts';
import {
  createBody,
  sideKindOf,
  sideLabel,
  transfersQuery,
  updateBody,
  useTransferChange,
  type TransferRow,
  type TransferValues,
} from '../api/transfers';

const schema = z
  .object({
    source: z.enum(['', 'banka', 'kasa']),
    source_id: z.string(),
    target: z.enum(['', 'banka', 'kasa']),
    target_id: z.string(),
    price: z.number({ message: 'Lütfen tutarı giriniz.' }).nullable(),
    description: z.string(),
  })
  .superRefine((values, context) => {
    if (values.price === null || values.price <= 0)
      context.addIssue({ code: 'custom', path: ['price'], message: 'Lütfen tutarı giriniz.' });
    for (const side of ['source', 'target'] as const) {
      const message = side === 'source' ? 'Kaynak seçin.' : 'Hedef seçin.';
      if (!values[`${side}_id`]) {
        context.addIssue({ code: 'custom', path: [`${side}_id`], message });
        if (!values[side]) context.addIssue({ code: 'custom', path: [side], message });
      }
    }
  }) as unknown as z.ZodType<TransferValues>;

const empty: TransferValues = {
  source: '',
  source_id: '',
  target: '',
  target_id: '',
  price: null,
  description: '',
};

const columns = [
  column.custom<TransferRow>('source', 'Kaynak', { render: (row) => sideLabel(row, 'source') }),
  column.custom<TransferRow>('target', 'Hedef', { render: (row) => sideLabel(row, 'target') }),
  column.custom<TransferRow>('price', 'Tutar', {
    align: 'end',
    width: 150,
    render: (row) => <Badge tone="primary">{formatMoney(row.price)}</Badge>,
  }),
  column.date<TransferRow>('created_at', 'İşlem Tarihi', { format: 'fromNow' }),
];

function SideFields({ form, side }: { form: UseFormReturn<TransferValues>; side: 'source' | 'target' }) {
  const label = side === 'source' ? 'Kaynak' : 'Hedef';
  const kind = form.watch(side);
  const errors = form.formState.errors;
  return (
    <>
      <Field label={label} required error={errors[side]?.message}>
        <select
          className={cn(fieldControlClasses, 'h-9')}
          {...form.register(side, {
            onChange: () => form.setValue(`${side}_id`, '', { shouldValidate: false }),
          })}
        >
          <option value="">{kind ? '-' : `${label} seçin`}</option>
          <option value="banka">Banka</option>
          <option value="kasa">Kasa</option>
        </select>
      </Field>
      {kind ? (
        <Field
          label={`${label} ${kind === 'banka' ? 'Banka' : 'Kasa'} Seçimi`}
          required
          error={errors[`${side}_id`]?.message}
        >
          <Controller
            control={form.control}
            name={`${side}_id`}
            render={({ field }) => (
              <AccountSelect
                aria-label={`${label} ${kind === 'banka' ? 'Banka' : 'Kasa'} Seçimi`}
                type={kind === 'banka' ? 'bank' : 'cash'}
                value={field.value}
                onValueChange={field.onChange}
                placeholder={kind === 'banka' ? 'Banka Seçin' : 'Kasa Seçin'}
                emptyText={kind === 'banka' ? 'Banka Bulunamadı' : 'Kasa Bulunamadı'}
              />
            )}
          />
        </Field>
      ) : null}
    </>
  );
}

/** Transfers between the institution's registers and bank accounts. */
export default function TransfersPage() {
  const { companyId } = useCompanyScope();
  const list = useListParams({ defaults: { page: 1, limit: 10, sortBy: 'desc' }, apply: 'auto' });
  const query = useQuery(transfersQuery(companyId, list.applied));
  // The pickers and the side labels come from the bank and cash lookups.
  useQuery(banksQuery(companyId));
  useQuery(cashesQuery(companyId));
  const create = useTransferChange<TransferValues>('/transfers/create', createBody);
  const update = useTransferChange<{
    values: TransferValues;
    row: TransferRow;
    changed: ReadonlySet<string>;
  }>('/transfers/update', ({ values, row, changed }) => updateBody(values, row, changed));
  const remove = useTransferChange<TransferRow>('/transfers/delete', (row) => ({ id: row.id }));

  return (
    <ListPage<TransferRow, TransferValues>
      title="Virman Hareketleri"
      noun="virman hareketi"
      columns={columns}
      list={list}
      query={query}
      table={{ sortSelect: true }}
      form={{
        schema,
        empty,
        fromRow: (row) => ({
          source: sideKindOf(row.source),
          source_id: row.source,
          target: sideKindOf(row.target),
          target_id: row.target,
          price: Number(row.price),
          description: row.description ?? '',
        }),
        title: { create: 'Virman Oluştur', edit: 'Virman Bilgilerini Düzenle' },
        success: { create: 'Virman başarıyla oluşturuldu.', edit: 'Virman başarıyla güncellendi.' },
        fields: (form) => (
          <>
            <SideFields form={form} side="source" />
            <SideFields form={form} side="target" />
            <Field label="Tutar" required error={form.formState.errors.price?.message}>
              <Controller
                control={form.control}
                name="price"
                render={({ field }) => (
                  <MoneyInput aria-label="Tutar" value={field.value} onChange={field.onChange} />
                )}
              />
            </Field>
            <Field label="Açıklama">
              <Textarea rows={3} {...form.register('description')} />
            </Field>
          </>
        ),
      }}
      create={{
        label: 'Virman Oluştur',
        submitLabel: 'Oluştur',
        permission: 'ROLE_BALANCE_TRANSFER_CREATE',
        run: (values) => create.mutateAsync(values),
      }}
      edit={{
        permission: 'ROLE_BALANCE_TRANSFER_EDIT',
        run: (values, row, { changed }) =>
          update.mutateAsync({ values, row, changed: changed as ReadonlySet<string> }),
      }}
      remove={{
        permission: 'ROLE_BALANCE_TRANSFER_DELETE',
        title: 'Virman Sil',
        message: (row) => (
          <>
            <strong>{sideLabel(row, 'source', '-')}</strong> kaynağından
            <br />
            <strong>{sideLabel(row, 'target', '-')}</strong> hedefine doğru gerçekleştirilen{' '}
            <strong>{formatMoney(row.price)}</strong>&apos;lik virman işlemini silmek istediğinize emin
            misiniz?
          </>
        ),
        success: 'Virman başarıyla silindi.',
        run: (row) => remove.mutateAsync(row),
      }}
    />
  );
}
