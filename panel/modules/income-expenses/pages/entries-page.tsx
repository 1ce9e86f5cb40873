import { useQuery } from '@tanstack/react-query';
import { Controller } from 'react-hook-form';
import { z } from 'zod';
import { FilterItem } from '@shell/filters';
import { ListPage } from '@shell/list-page';
import { useListParams } from '@shell/lists';
import { useCompanyScope } from '@shell/session';
import { column } from '@shell/table';
import { cn, DateField, DateTimeField, Field, MoneyInput, Textarea } from '@shell/ui';
import { fieldControlClasses } from '@shell/ui/input';
import { AccountSelect, banksQuery, cashesQuery } from '@modules/finance-accounts';
import {
  entriesQuery,
  entryBody,
  entryUpdateBody,
  typesQuery,
  useIncomeChange,
  type EntryValues,
  type IncomeExpenseEntry,
} from '../api/income-expenses';
import { formValueOf, turkishDateTime } from '../api/turkish-time';

const schema = z
  .object({
    type_id: z.string().min(1, 'Lütfen gelir/gider tipini seçin'),
    cash_bank: z.enum(['', 'cash', 'bank']),
    bank_id: z.string(),
    cash_id: z.string(),
    transaction_date: z
      .string()
      .min(1, 'Lütfen işlem tarihini belirtin.')
      .min(10, 'Lütfen geçerli bir işlem tarihi belirtin.'),
    price: z.number().nullable(),
    description: z
      .string()
      .trim()
      .min(1, 'Lütfen gelir/gider başlığı belirtin.')
      .min(3, 'Gelir/gider başlığı en az 3 karakter belirtin.'),
  })
  .superRefine((values, context) => {
    if (!values.cash_bank)
      context.addIssue({ code: 'custom', path: ['cash_bank'], message: 'Lütfen kasa/banka tipini seçin' });
    if (values.cash_bank === 'bank' && !values.bank_id)
      context.addIssue({ code: 'custom', path: ['bank_id'], message: 'Lütfen banka seçin.' });
    if (values.cash_bank === 'cash' && !values.cash_id)
      context.addIssue({ code: 'custom', path: ['cash_id'], message: 'Lütfen kasa seçin.' });
    if (values.price === null || !(values.price > 0))
      context.addIssue({ code: 'custom', path: ['price'], message: 'Lütfen ödeme tutarını belirtin.' });
  }) as unknown as z.ZodType<EntryValues>;

const empty: EntryValues = {
  type_id: '',
  cash_bank: '',
  bank_id: '',
  cash_id: '',
  transaction_date: '',
  price: null,
  description: '',
};

const columns = [
  column.recordNo<IncomeExpenseEntry>('id', 'No.', { width: 80 }),
  column.custom<IncomeExpenseEntry>('type', 'Tipi', {
    width: 100,
    render: (row) => row.type_infos?.type ?? '',
  }),
  column.custom<IncomeExpenseEntry>('type_name', 'Gelir/Gider Tipi', {
    render: (row) => row.type_infos?.type_name ?? '',
  }),
  column.text<IncomeExpenseEntry>('description', 'Açıklama'),
  column.money<IncomeExpenseEntry>('price', 'Tutar'),
  // Turkish time here as in the form, so the two never disagree.
  column.custom<IncomeExpenseEntry>('transaction_date', 'İşlem Tarihi', {
    width: 160,
    render: (row) => turkishDateTime(row.transaction_date),
  }),
  column.custom<IncomeExpenseEntry>('updated_at', 'Güncellenme Tarihi', {
    width: 160,
    optional: 'hidden',
    render: (row) => turkishDateTime(row.updated_at),
  }),
];

/** The institution's income and expense entries. */
export default function IncomeExpenseEntriesPage() {
  const { companyId } = useCompanyScope();
  const list = useListParams({
    defaults: { page: 1, limit: 10, sortBy: 'desc', type_id: '', start_date: '', end_date: '' },
  });
  const query = useQuery(entriesQuery(companyId, list.applied));
  const types = useQuery(typesQuery(companyId)).data ?? [];
  useQuery(banksQuery(companyId));
  useQuery(cashesQuery(companyId));
  const create = useIncomeChange<EntryValues>('/incomeExpenses/create', entryBody);
  const update = useIncomeChange<{
    values: EntryValues;
    row: IncomeExpenseEntry;
    changed: ReadonlySet<string>;
  }>('/incomeExpenses/update', ({ values, row, changed }) => entryUpdateBody(values, row, changed));
  const remove = useIncomeChange<IncomeExpenseEntry>('/incomeExpenses/delete', (row) => ({ id: row.id }));

  return (
    <ListPage<IncomeExpenseEntry, EntryValues>
      title="Gelir/Gider"
      noun="Gelir/Gider Bilgisi"
      columns={columns}
      list={list}
      query={query}
      table={{ sortSelect: true, columnsKey: 'income-expenses', layout: { foldColumns: true } }}
      filters={
        <>
          <FilterItem label="Gelir/Gider Tipi:" htmlFor="entry-type">
            <select
              id="entry-type"
              className={cn(fieldControlClasses, 'h-9')}
              value={String(list.draft.type_id)}
              onChange={(event) => list.set('type_id', event.target.value)}
            >
              <option value="">{types.length ? '-' : 'Gelir/Gider tipi bulunamadı'}</option>
              {types.map((type) => (
                <option key={type.id} value={String(type.id)}>
                  {type.type_name}
                </option>
              ))}
            </select>
          </FilterItem>
          <FilterItem label="Başlangıç Tarihi:" htmlFor="entry-start">
            <DateField
              id="entry-start"
              value={list.draft.start_date}
              onValueChange={(value) => list.set('start_date', value)}
            />
          </FilterItem>
          <FilterItem label="Bitiş Tarihi:" htmlFor="entry-end">
            <DateField
              id="entry-end"
              value={list.draft.end_date}
              onValueChange={(value) => list.set('end_date', value)}
            />
          </FilterItem>
        </>
      }
      form={{
        schema,
        empty,
        fromRow: (row) => ({
          type_id: String(row.type_id),
          cash_bank: row.cash_id ? 'cash' : 'bank',
          bank_id: row.bank_id ?? '',
          cash_id: row.cash_id ?? '',
          transaction_date: formValueOf(row.transaction_date),
          price: Number(row.price),
          description: row.description ?? '',
        }),
        title: { create: 'Gelir/Gider Ekle', edit: 'Gelir/Gider Güncelle' },
        success: { create: 'Gelir/Gider başarıyla eklendi.', edit: 'Gelir/Gider başarıyla güncellendi.' },
        fields: (form) => {
          const errors = form.formState.errors;
          const kind = form.watch('cash_bank');
          return (
            <>
              <Field label="Tipi" required error={errors.type_id?.message}>
                <select className={cn(fieldControlClasses, 'h-9')} {...form.register('type_id')}>
                  <option value="">Seçiniz</option>
                  {types.map((type) => (
                    <option key={type.id} value={String(type.id)}>
                      {type.type} - {type.type_name}
                    </option>
                  ))}
                </select>
              </Field>
              <Field label="Kasa/Banka Seçimi" required error={errors.cash_bank?.message}>
                <select
                  className={cn(fieldControlClasses, 'h-9')}
                  {...form.register('cash_bank', {
                    onChange: () => {
                      form.setValue('bank_id', '', { shouldDirty: true });
                      form.setValue('cash_id', '', { shouldDirty: true });
                    },
                  })}
                >
                  <option value="">Seçiniz</option>
                  <option value="cash">Kasa</option>
                  <option value="bank">Banka</option>
                </select>
              </Field>
              {kind === 'bank' || kind === 'cash' ? (
                <Field
                  label={kind === 'bank' ? 'Banka' : 'Kasa'}
                  required
                  error={(kind === 'bank' ? errors.bank_id : errors.cash_id)?.message}
                >
                  <Controller
                    control={form.control}
                    name={kind === 'bank' ? 'bank_id' : 'cash_id'}
                    render={({ field }) => (
                      <AccountSelect
                        aria-label={kind === 'bank' ? 'Banka' : 'Kasa'}
                        type={kind}
                        value={field.value}
                        onValueChange={field.onChange}
                        placeholder="Seçiniz"
                        emptyText={kind === 'bank' ? 'Banka bulunamadı' : 'Kasa bulunamadı'}
                      />
                    )}
                  />
                </Field>
              ) : null}
              <Controller
                control={form.control}
                name="transaction_date"
                render={({ field }) => (
                  <Field label="İşlem Tarihi" required error={errors.transaction_date?.message}>
                    <DateTimeField
                      value={field.value}
                      onValueChange={field.onChange}
                      timeLabel="İşlem Saati"
                    />
                  </Field>
                )}
              />
              <Field label="Tutar" required error={errors.price?.message}>
                <Controller
                  control={form.control}
                  name="price"
                  render={({ field }) => (
                    <MoneyInput aria-label="Tutar" value={field.value} onChange={field.onChange} />
                  )}
                />
              </Field>
              <Field label="Açıklama" required error={errors.description?.message}>
                <Textarea rows={3} {...form.register('description')} />
              </Field>
            </>
          );
        },
      }}
      create={{
        label: 'Gelir/Gider Ekle',
        submitLabel: 'Ekle',
        permission: 'ROLE_FINANCE_INCOME_EXPENSES_CREATE',
        run: (values) => create.mutateAsync(values),
      }}
      edit={{
        permission: 'ROLE_FINANCE_INCOME_EXPENSES_EDIT',
        run: (values, row, { changed }) =>
          update.mutateAsync({ values, row, changed: changed as ReadonlySet<string> }),
      }}
      remove={{
        permission: 'ROLE_FINANCE_INCOME_EXPENSES_DELETE',
        title: 'Gelir/Gider Sil',
        message: (row) => (
          <>
            <strong>{row.type_infos?.type_name}</strong> Tipli <strong>{row.description}</strong> açıklamalı
            gelir/gider bilgisini silmek istediğinize emin misiniz?
          </>
        ),
        success: 'Gelir/Gider başarıyla silindi.',
        run: (row) => remove.mutateAsync(row),
      }}
    />
  );
}
