import { useQuery } from '@tanstack/react-query';
import { useNavigate } from 'react-router';
import { z } from 'zod';
import { ListPage } from '@shell/list-page';
import { useCompanyScope } from '@shell/session';
import { column } from '@shell/table';
import { Field, Input, Textarea } from '@shell/ui';
import { useAccountChange } from '../api/account-mutations';
import { cashesQuery, type CashRow } from '../api/accounts';
import { BalanceBadge } from '../components/balance-badge';

const schema = z.object({
  name: z.string().trim().min(1, 'Kasa adı belirtin.'),
  description: z.string(),
});
type Values = z.infer<typeof schema>;

const columns = [
  column.text<CashRow>('name', 'Kasa Adı'),
  column.text<CashRow>('description', 'Açıklama'),
  column.date<CashRow>('created_at', 'Oluşturma Tarihi', { format: 'dateLong' }),
  column.custom<CashRow>('bakiye', 'Bakiye', {
    align: 'end',
    width: 150,
    render: (row) => <BalanceBadge value={row.bakiye} />,
  }),
];

/** The institution's cash registers. */
export default function CashesPage() {
  const { companyId } = useCompanyScope();
  const navigate = useNavigate();
  const query = useQuery(cashesQuery(companyId));
  const create = useAccountChange<Values>('/cashes/create', (values, company) => ({
    name: values.name,
    description: values.description,
    company_id: company,
  }));
  const update = useAccountChange<{ values: Values; row: CashRow }>(
    '/cashes/update',
    ({ values, row }, company) => ({
      ...row,
      name: values.name,
      description: values.description,
      company_id: company,
    }),
  );
  const remove = useAccountChange<CashRow>('/cashes/delete', (row, company) => ({
    id: row.id,
    company_id: company,
  }));

  return (
    <ListPage<CashRow, Values>
      title="Kasalar"
      noun="kasa"
      columns={columns}
      query={query}
      rowActions={[
        {
          key: 'detail',
          label: 'Kasa Detayları',
          onSelect: (row) => navigate(`/finance/cashes/details/${row.id}`),
        },
      ]}
      form={{
        schema,
        empty: { name: '', description: '' },
        fromRow: (row) => ({ name: row.name ?? '', description: row.description ?? '' }),
        title: { create: 'Kasa Oluştur', edit: 'Kasa Bilgilerini Düzenle' },
        success: { create: 'Kasa başarıyla oluşturuldu.', edit: 'Kasa başarıyla güncellendi.' },
        fields: (form) => (
          <>
            <Field label="Adı" required error={form.formState.errors.name?.message}>
              <Input {...form.register('name')} />
            </Field>
            <Field label="Açıklama">
              <Textarea rows={3} {...form.register('description')} />
            </Field>
          </>
        ),
      }}
      create={{
        label: 'Kasa Oluştur',
        submitLabel: 'Oluştur',
        permission: 'ROLE_FINANCE_CASH_CREATE',
        run: (values) => create.mutateAsync(values),
      }}
      edit={{
        permission: 'ROLE_FINANCE_CASH_EDIT',
        run: (values, row) => update.mutateAsync({ values, row }),
      }}
      remove={{
        permission: 'ROLE_FINANCE_CASH_DELETE',
        title: 'Kasa Sil',
        message: (row) => (
          <>
            <strong>{row.name}</strong> hesabını silmek istediğinize emin misiniz?
          </>
        ),
        success: 'Kasa başarıyla silindi.',
        run: (row) => remove.mutateAsync(row),
      }}
    />
  );
}
