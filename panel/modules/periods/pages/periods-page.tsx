import { z } from 'zod';
import { useConfirm } from '@shell/dialogs';
import { ListPage } from '@shell/list-page';
import { column } from '@shell/table';
import { Field, Input, FormDateField } from '@shell/ui';
import { usePeriodChange, usePeriods, type PeriodRow, type PeriodValues } from '../api/periods';

const schema = z
  .object({
    name: z
      .string()
      .trim()
      .min(1, 'Lütfen dönem adını belirtin.')
      .max(100, 'Dönem adı en fazla 100 karakter olabilir.'),
    start_date: z.string().min(1, 'Lütfen başlangıç tarihini belirtin.'),
    end_date: z.string().min(1, 'Lütfen bitiş tarihini belirtin.'),
  })
  .refine((v) => v.start_date === '' || v.end_date === '' || v.end_date > v.start_date, {
    path: ['end_date'],
    message: 'Bitiş tarihi başlangıç tarihinden sonra olmalıdır.',
  });

const columns = [
  column.text<PeriodRow>('name', 'Dönem Adı'),
  column.date<PeriodRow>('start_date', 'Başlangıç Tarihi'),
  column.date<PeriodRow>('end_date', 'Bitiş Tarihi'),
  column.badge<PeriodRow>('is_active', 'Durum', {
    badge: (row) => (row.is_active ? { tone: 'success', text: 'Etkin dönem' } : null),
  }),
];

/** The institution's periods: create, edit, make one the active period, delete an unused one. */
export default function PeriodsPage() {
  const confirm = useConfirm();
  const query = usePeriods();
  const create = usePeriodChange<PeriodValues>('/periods/create', (values) => values);
  const update = usePeriodChange<{ values: PeriodValues; row: PeriodRow }>(
    '/periods/update',
    ({ values, row }) => ({
      ...values,
      id: row.id,
    }),
  );
  const activate = usePeriodChange<PeriodRow>('/periods/activate', (row) => ({ id: row.id }));
  const remove = usePeriodChange<PeriodRow>('/periods/delete', (row) => ({ id: row.id }));
  return (
    <ListPage<PeriodRow, PeriodValues>
      title="Dönemler"
      noun="dönem"
      columns={columns}
      query={query}
      form={{
        schema,
        empty: { name: '', start_date: '', end_date: '' },
        fromRow: (row) => ({
          name: row.name,
          start_date: row.start_date ?? '',
          end_date: row.end_date ?? '',
        }),
        title: { create: 'Dönem Oluştur', edit: 'Dönem Güncelle' },
        success: { create: 'Dönem başarıyla oluşturuldu.', edit: 'Dönem başarıyla güncellendi.' },
        fields: (form) => {
          const errors = form.formState.errors;
          return (
            <>
              <Field label="Dönem Adı" required error={errors.name?.message}>
                <Input placeholder="2026-2027" {...form.register('name')} />
              </Field>
              <Field label="Başlangıç Tarihi" required error={errors.start_date?.message}>
                <FormDateField control={form.control} name="start_date" />
              </Field>
              <Field label="Bitiş Tarihi" required error={errors.end_date?.message}>
                <FormDateField control={form.control} name="end_date" />
              </Field>
            </>
          );
        },
      }}
      create={{
        label: 'Dönem Oluştur',
        submitLabel: 'Oluştur',
        permission: 'ROLE_PERIODS',
        run: (values) => create.mutateAsync(values),
      }}
      edit={{ permission: 'ROLE_PERIODS', run: (values, row) => update.mutateAsync({ values, row }) }}
      rowActions={[
        {
          key: 'activate',
          label: 'Etkin Yap',
          permission: 'ROLE_PERIODS',
          hidden: (row) => row.is_active,
          onSelect: (row) =>
            void confirm({
              title: 'Etkin Dönem',
              message: `${row.name} etkin dönem yapılsın mı? Diğer dönemler etkin olmaktan çıkar.`,
              confirmLabel: 'Etkin Yap',
              tone: 'primary',
              successMessage: `${row.name} etkin dönem yapıldı.`,
              onConfirm: () => activate.mutateAsync(row),
            }),
        },
      ]}
      remove={{
        permission: 'ROLE_PERIODS',
        disabled: (row) => row.is_active,
        title: 'Dönem Sil',
        message: (row) => (
          <>
            <strong>{row.name}</strong> dönemini silmek istediğinize emin misiniz?
          </>
        ),
        success: 'Dönem başarıyla silindi.',
        run: (row) => remove.mutateAsync(row),
      }}
    />
  );
}
