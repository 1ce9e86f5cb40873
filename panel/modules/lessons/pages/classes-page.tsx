import { useQuery } from '@tanstack/react-query';
import type { z } from 'zod';
import { classLookupOptions } from '@shell/class-choice';
import { ListPage } from '@shell/list-page';
import { useCompanyScope } from '@shell/session';
import { column } from '@shell/table';
import { Field, Input } from '@shell/ui';
import { useClassCreate, useClassDelete, useClassUpdate } from '../api/catalogue';
import { classSchema } from '../api/catalogue-schemas';
import type { ClassRow } from '../api/types';

type Values = z.infer<typeof classSchema>;

const columns = [
  column.recordNo<ClassRow>('id', 'No.', { width: 90, align: 'start' }),
  column.text<ClassRow>('name', 'Adı'),
  column.dateTime<ClassRow>('created_at', 'Oluşturma Tarihi'),
  column.dateTime<ClassRow>('updated_at', 'Güncelleme Tarihi'),
];

/** The institution's classes: list, create, edit and delete. */
export default function ClassesPage() {
  const { companyId } = useCompanyScope();
  const query = useQuery({ ...classLookupOptions('classes', companyId), meta: {} });
  const create = useClassCreate();
  const update = useClassUpdate();
  const remove = useClassDelete();
  return (
    <ListPage<ClassRow, Values>
      title="Sınıflar"
      noun="sınıf"
      columns={columns}
      query={query}
      form={{
        schema: classSchema,
        empty: { name: '' },
        fromRow: (row) => ({ name: row.name ?? '' }),
        title: { create: 'Sınıf Oluştur', edit: 'Sınıf Düzenle' },
        success: { create: 'Sınıf başarıyla oluşturuldu.', edit: 'Sınıf başarıyla güncellendi.' },
        fields: (form, row) => (
          <Field label={row ? 'Sınıf' : 'Sınıf Adı'} required error={form.formState.errors.name?.message}>
            <Input autoFocus {...form.register('name')} />
          </Field>
        ),
      }}
      create={{
        label: 'Sınıf Oluştur',
        submitLabel: 'Oluştur',
        permission: 'ROLE_LESSONS_CLASSES_CREATE',
        run: (values) => create.mutateAsync(values),
      }}
      edit={{
        label: 'Düzenle',
        submitLabel: 'Güncelle',
        permission: 'ROLE_LESSONS_CLASSES_EDIT',
        run: (values, row) => update.mutateAsync({ row, name: values.name }),
      }}
      remove={{
        permission: 'ROLE_LESSONS_CLASSES_DELETE',
        title: 'Sınıf Sil',
        message: (row) => (
          <>
            <strong>{row.name}</strong> sınıfını silmek istediğinize emin misiniz?
          </>
        ),
        success: 'Sınıf başarıyla silindi.',
        run: (row) => remove.mutateAsync(row),
      }}
    />
  );
}
