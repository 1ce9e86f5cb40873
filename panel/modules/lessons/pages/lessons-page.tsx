import type { z } from 'zod';
import { ListPage } from '@shell/list-page';
import { column } from '@shell/table';
import { Field, Input } from '@shell/ui';
import { useLessonCreate, useLessonDelete, useLessonUpdate, useLessons } from '../api/catalogue';
import { lessonSchema } from '../api/catalogue-schemas';
import type { LessonRow } from '../api/types';

type Values = z.infer<typeof lessonSchema>;

const columns = [
  column.text<LessonRow>('shortcode', 'Kısa Kodu', { width: 140 }),
  column.text<LessonRow>('name', 'Adı'),
  column.date<LessonRow>('created_at', 'Oluşturma Tarihi'),
  column.date<LessonRow>('updated_at', 'Güncelleme Tarihi'),
];

/** The lessons with their short codes, all on one page. */
export default function LessonsPage() {
  const query = useLessons();
  const create = useLessonCreate();
  const update = useLessonUpdate();
  const remove = useLessonDelete();
  return (
    <ListPage<LessonRow, Values>
      title="Dersler"
      noun="ders"
      columns={columns}
      query={query}
      table={{ pageSizes: false }}
      form={{
        schema: lessonSchema,
        empty: { shortcode: '', name: '' },
        fromRow: (row) => ({ shortcode: row.shortcode ?? '', name: row.name ?? '' }),
        title: { create: 'Ders Oluştur', edit: 'Ders Düzenle' },
        success: { create: 'Ders başarıyla oluşturuldu.', edit: 'Ders başarıyla güncellendi.' },
        fields: (form) => (
          <>
            <Field label="Kısa Kodu" required error={form.formState.errors.shortcode?.message}>
              <Input {...form.register('shortcode')} />
            </Field>
            <Field label="Ders Adı" required error={form.formState.errors.name?.message}>
              <Input {...form.register('name')} />
            </Field>
          </>
        ),
      }}
      create={{
        label: 'Dersler Oluştur',
        submitLabel: 'Oluştur',
        permission: 'ROLE_LESSONS_MANAGEMENT_CREATE',
        run: (values) => create.mutateAsync(values),
      }}
      edit={{
        label: 'Düzenle',
        submitLabel: 'Güncelle',
        permission: 'ROLE_LESSONS_MANAGEMENT_EDIT',
        run: (values, row) => update.mutateAsync({ row, ...values }),
      }}
      remove={{
        permission: 'ROLE_LESSONS_MANAGEMENT_DELETE',
        title: 'Ders Sil',
        message: (row) => (
          <>
            <strong>{row.name}</strong> dersini silmek istediğinize emin misiniz?
          </>
        ),
        success: 'Ders başarıyla silindi.',
        run: (row) => remove.mutateAsync(row),
      }}
    />
  );
}
