import type { z } from 'zod';
import { ListPage } from '@shell/list-page';
import { column } from '@shell/table';
import { Field, Input } from '@shell/ui';
import { useMajorCreate, useMajorDelete, useMajorUpdate, useMajors } from '../api/employees';
import { majorSchema } from '../api/employee-schema';
import type { NamedRow } from '../api/types';

type Values = z.infer<typeof majorSchema>;

const columns = [
  column.recordNo<NamedRow>('id', 'No.', { width: 90, align: 'start' }),
  column.text<NamedRow>('name', 'Branş Adı'),
  column.dateTime<NamedRow>('created_at', 'Oluşturma Tarihi'),
  column.dateTime<NamedRow>('updated_at', 'Güncelleme Tarihi'),
];

/** The staff's majors (branches of study): the subjects a teacher is offered for. */
export default function MajorsPage() {
  const query = useMajors();
  const create = useMajorCreate();
  const update = useMajorUpdate();
  const remove = useMajorDelete();
  return (
    <ListPage<NamedRow, Values>
      title="Branş Yönetimi"
      noun="branş"
      columns={columns}
      query={query}
      form={{
        schema: majorSchema,
        empty: { name: '' },
        fromRow: (row) => ({ name: row.name ?? '' }),
        title: { create: 'Branş Oluştur', edit: 'Branş Düzenle' },
        success: { create: 'Branş başarıyla oluşturuldu.', edit: 'Branş başarıyla güncellendi.' },
        fields: (form) => (
          <Field label="Branş Adı" required error={form.formState.errors.name?.message}>
            <Input autoFocus {...form.register('name')} />
          </Field>
        ),
      }}
      create={{
        label: 'Branş Oluştur',
        submitLabel: 'Oluştur',
        permission: 'ROLE_MAJORS_CREATE',
        run: (values) => create.mutateAsync(values),
      }}
      edit={{
        label: 'Düzenle',
        submitLabel: 'Güncelle',
        permission: 'ROLE_MAJORS_EDIT',
        run: (values, row) => update.mutateAsync({ row, name: values.name }),
      }}
      remove={{
        permission: 'ROLE_MAJORS_DELETE',
        title: 'Branş Sil',
        message: (row) => (
          <>
            <strong>{row.name}</strong> branşını silmek istediğinize emin misiniz?
          </>
        ),
        success: 'Branş başarıyla silindi.',
        run: (row) => remove.mutateAsync(row),
      }}
    />
  );
}
