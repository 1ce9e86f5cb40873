import { useQuery } from '@tanstack/react-query';
import { Controller } from 'react-hook-form';
import type { z } from 'zod';
import { ClassPicker, classLookupOptions } from '@shell/class-choice';
import { ListPage } from '@shell/list-page';
import { useCompanyScope } from '@shell/session';
import { column } from '@shell/table';
import { Field, Input } from '@shell/ui';
import { useBranchCreate, useBranchDelete, useBranchUpdate } from '../api/catalogue';
import { branchSchema } from '../api/catalogue-schemas';
import type { BranchRow } from '../api/types';

type Values = z.infer<typeof branchSchema>;

const columns = [
  column.recordNo<BranchRow>('id', 'No.', { width: 90, align: 'start' }),
  column.text<BranchRow>('class', 'Sınıfı', { value: (row) => row.class?.name ?? '' }),
  column.text<BranchRow>('name', 'Adı'),
  column.dateTime<BranchRow>('created_at', 'Oluşturma Tarihi'),
  column.dateTime<BranchRow>('updated_at', 'Güncelleme Tarihi'),
];

/** The class branches: list, create, edit and delete. */
export default function BranchesPage() {
  const { companyId } = useCompanyScope();
  const query = useQuery({ ...classLookupOptions('classBranches', companyId), meta: {} });
  const create = useBranchCreate();
  const update = useBranchUpdate();
  const remove = useBranchDelete();
  return (
    <ListPage<BranchRow, Values>
      title="Şubeler"
      noun="şube"
      columns={columns}
      query={query}
      form={{
        schema: branchSchema,
        empty: { classes_id: '', name: '' },
        fromRow: (row) => ({ classes_id: Number(row.classes_id) || '', name: row.name ?? '' }),
        title: { create: 'Şube Oluştur', edit: 'Şube Düzenle' },
        success: { create: 'Şube başarıyla oluşturuldu.', edit: 'Şube başarıyla güncellendi.' },
        fields: (form, row) => (
          <>
            <Controller
              control={form.control}
              name="classes_id"
              render={({ field }) => (
                <Field label="Sınıf:" required error={form.formState.errors.classes_id?.message}>
                  <ClassPicker
                    ref={field.ref}
                    name={field.name}
                    value={field.value}
                    onBlur={field.onBlur}
                    onValueChange={field.onChange}
                  />
                </Field>
              )}
            />
            <Field label={row ? 'Şube' : 'Şube Adı'} required error={form.formState.errors.name?.message}>
              <Input {...form.register('name')} />
            </Field>
          </>
        ),
      }}
      create={{
        label: 'Şube Oluştur',
        submitLabel: 'Oluştur',
        permission: 'ROLE_LESSONS_BRANCH_CREATE',
        run: (values) => create.mutateAsync({ classes_id: Number(values.classes_id), name: values.name }),
      }}
      edit={{
        label: 'Düzenle',
        submitLabel: 'Güncelle',
        permission: 'ROLE_LESSONS_BRANCH_EDIT',
        run: (values, row) =>
          update.mutateAsync({ row, classes_id: Number(values.classes_id), name: values.name }),
      }}
      remove={{
        permission: 'ROLE_LESSONS_BRANCH_DELETE',
        title: 'Şube Sil',
        message: (row) => (
          <>
            <strong>{row.name}</strong> şubesini silmek istediğinize emin misiniz?
          </>
        ),
        success: 'Şube başarıyla silindi.',
        run: (row) => remove.mutateAsync(row),
      }}
    />
  );
}
