import { useQuery } from '@tanstack/react-query';
import { z } from 'zod';
import { ListPage } from '@shell/list-page';
import { useCompanyScope } from '@shell/session';
import { column } from '@shell/table';
import { cn, Field, Input } from '@shell/ui';
import { fieldControlClasses } from '@shell/ui/input';
import { typesQuery, useIncomeChange, type IncomeExpenseType } from '../api/income-expenses';

const schema = z.object({
  type: z.string().refine((value) => value === 'Gelir' || value === 'Gider', 'Lütfen tip belirtin'),
  type_name: z.string().trim().min(1, 'Lütfen tip adını belirtin'),
}) as unknown as z.ZodType<Values>;
interface Values {
  type: string;
  type_name: string;
}

const columns = [
  column.text<IncomeExpenseType>('type', 'Tip', { width: 100 }),
  column.text<IncomeExpenseType>('type_name', 'Tip Adı'),
  column.dateTime<IncomeExpenseType>('created_at', 'Oluşturulma Tarihi'),
  column.dateTime<IncomeExpenseType>('updated_at', 'Güncellenme Tarihi'),
];

/** The institution's own income and expense types. */
export default function IncomeExpenseTypesPage() {
  const { companyId } = useCompanyScope();
  const query = useQuery(typesQuery(companyId));
  const create = useIncomeChange<Values>('/incomeExpenses/type/create', (values) => values);
  const update = useIncomeChange<{ values: Values; row: IncomeExpenseType }>(
    '/incomeExpenses/type/update',
    ({ values, row }) => ({ ...row, type: values.type, type_name: values.type_name }),
  );
  const remove = useIncomeChange<IncomeExpenseType>('/incomeExpenses/type/delete', (row) => ({ id: row.id }));
  return (
    <ListPage<IncomeExpenseType, Values>
      title="Gelir/Gider Tipleri"
      noun="Gelir/Gider tipi"
      columns={columns}
      query={query}
      form={{
        schema,
        empty: { type: '', type_name: '' },
        fromRow: (row) => ({ type: row.type, type_name: row.type_name }),
        title: { create: 'Gelir/Gider Tipi Ekle', edit: 'Gelir/Gider Tipi Güncelle' },
        success: {
          create: 'Gelir/Gider tipi başarıyla eklendi.',
          edit: 'Gelir/Gider tipi başarıyla güncellendi.',
        },
        fields: (form) => (
          <>
            <Field label="Tip" required error={form.formState.errors.type?.message}>
              <select className={cn(fieldControlClasses, 'h-9')} {...form.register('type')}>
                <option value="">Tip Seçin</option>
                <option value="Gelir">Gelir</option>
                <option value="Gider">Gider</option>
              </select>
            </Field>
            <Field label="Tip Adı" required error={form.formState.errors.type_name?.message}>
              <Input {...form.register('type_name')} />
            </Field>
          </>
        ),
      }}
      create={{
        label: 'Gelir/Gider Tipi Ekle',
        submitLabel: 'Ekle',
        permission: 'ROLE_FINANCE_INCOME_EXPENSES_TYPE_CREATE',
        run: (values) => create.mutateAsync(values),
      }}
      edit={{
        permission: 'ROLE_FINANCE_INCOME_EXPENSES_TYPE_EDIT',
        run: (values, row) => update.mutateAsync({ values, row }),
      }}
      remove={{
        permission: 'ROLE_FINANCE_INCOME_EXPENSES_TYPE_DELETE',
        title: 'Gelir/Gider Tipi Sil',
        message: (row) => (
          <>
            <strong>{row.type_name}</strong> isimli gelir/gider tipini silmek istediğinize emin misiniz?
          </>
        ),
        success: 'Gelir/Gider tipi başarıyla silindi.',
        run: (row) => remove.mutateAsync(row),
      }}
    />
  );
}
