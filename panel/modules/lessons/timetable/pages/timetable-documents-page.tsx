import { useQuery } from '@tanstack/react-query';
import { Controller } from 'react-hook-form';
import { useNavigate } from 'react-router';
import { z } from 'zod';
import { BranchPicker, ClassPicker } from '@shell/class-choice';
import { ListPage } from '@shell/list-page';
import { useListParams } from '@shell/lists';
import { platform } from '@shell/platform';
import { usePermission } from '@shell/permissions';
import { useCompanyScope } from '@shell/session';
import { column } from '@shell/table';
import { Button, Field } from '@shell/ui';
import {
  timetableDocumentsOptions,
  useTimetableDocumentDelete,
  useTimetableDocumentUpdate,
  type TimetableDocumentRow,
} from '../api/documents';

const schema = z.object({
  classes_id: z.union([z.number(), z.literal('')]).refine((v): boolean => v !== '', 'Sınıf belirtin.'),
  classes_branch_id: z.union([z.number(), z.literal('')]).refine((v): boolean => v !== '', 'Şube belirtin.'),
  file: z.instanceof(File).nullable(),
  /** The current file's address; empty once a picked file was removed again. */
  current: z.string(),
});
type Values = z.infer<typeof schema>;

const columns = [
  column.recordNo<TimetableDocumentRow>('id', 'No.', { width: 90, align: 'start' }),
  column.text<TimetableDocumentRow>('classes', 'Sınıf', { value: (row) => row.classes?.name ?? '' }),
  column.text<TimetableDocumentRow>('classes_branch', 'Şube', {
    value: (row) => row.classes_branch?.name ?? '',
  }),
  column.custom<TimetableDocumentRow>('document', 'Doküman', {
    render: (row) => (
      <Button
        size="sm"
        variant="ghost"
        disabled={!row.document}
        onClick={() => row.document && platform.openExternal(row.document)}
      >
        Program
      </Button>
    ),
  }),
  column.dateTime<TimetableDocumentRow>('created_at', 'Oluşturma Tarihi'),
  column.dateTime<TimetableDocumentRow>('updated_at', 'Güncelleme Tarihi'),
];

/** The uploaded timetable documents, one per class branch: list, edit and delete. */
export default function TimetableDocumentsPage() {
  const { companyId } = useCompanyScope();
  const navigate = useNavigate();
  const canBuild = usePermission('ROLE_LESSONS_TIMETABLE_CREATE');
  const list = useListParams({ defaults: { page: 1, limit: 10, sortBy: 'desc' } });
  const query = useQuery(timetableDocumentsOptions(companyId, list.applied));
  const update = useTimetableDocumentUpdate(companyId);
  const remove = useTimetableDocumentDelete(companyId);
  return (
    <ListPage<TimetableDocumentRow, Values>
      title="Ders Programı"
      noun="ders programı"
      columns={columns}
      list={list}
      query={query}
      table={{ sortSelect: true }}
      headerActions={
        canBuild ? (
          <Button onClick={() => void navigate('/lessons/timetable/create')}>Ders Programı Oluştur</Button>
        ) : null
      }
      form={{
        schema,
        empty: { classes_id: '', classes_branch_id: '', file: null, current: '' },
        fromRow: (row) => ({
          classes_id: Number(row.classes_id) || '',
          classes_branch_id: Number(row.classes_branch_id) || '',
          file: null,
          current: row.document ?? '',
        }),
        title: { create: 'Ders Programı Düzenle', edit: 'Ders Programı Düzenle' },
        success: {
          create: 'Ders programı başarıyla güncellendi.',
          edit: 'Ders programı başarıyla güncellendi.',
        },
        fields: (form) => {
          const file = form.watch('file');
          const current = form.watch('current');
          return (
            <>
              <Controller
                control={form.control}
                name="classes_id"
                render={({ field }) => (
                  <Field label="Sınıf" required error={form.formState.errors.classes_id?.message}>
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
              <Controller
                control={form.control}
                name="classes_branch_id"
                render={({ field }) => (
                  <Field label="Şube" required error={form.formState.errors.classes_branch_id?.message}>
                    <BranchPicker
                      ref={field.ref}
                      name={field.name}
                      value={field.value}
                      onBlur={field.onBlur}
                      onValueChange={field.onChange}
                      withClassName
                    />
                  </Field>
                )}
              />
              <Field label="Doküman Ekle">
                <input
                  type="file"
                  accept="application/pdf,application/msword"
                  onChange={(event) => {
                    const picked = event.target.files?.[0] ?? null;
                    form.setValue('file', picked, { shouldDirty: true });
                    if (!picked) form.setValue('current', '', { shouldDirty: true });
                  }}
                />
              </Field>
              {!file && current ? (
                <Button variant="ghost" size="sm" onClick={() => platform.openExternal(current)}>
                  Ders Programı
                </Button>
              ) : null}
            </>
          );
        },
      }}
      edit={{
        label: 'Düzenle',
        submitLabel: 'Düzenle',
        permission: 'ROLE_LESSONS_TIMETABLE_EDIT',
        run: (values, row) =>
          update.mutateAsync({
            id: row.id,
            classes_id: Number(values.classes_id),
            classes_branch_id: Number(values.classes_branch_id),
            document: values.file ?? values.current,
          }),
      }}
      remove={{
        permission: 'ROLE_LESSONS_TIMETABLE_DELETE',
        title: 'Ders Programı Sil',
        message: () => 'Ders programını silmek istediğinize emin misiniz?',
        success: 'Ders programı başarıyla silindi.',
        run: (row) => remove.mutateAsync(row),
      }}
    />
  );
}
