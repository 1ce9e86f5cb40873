import { useRef, useState } from 'react';
import { useQuery } from '@tanstack/react-query';
import { z } from 'zod';
import { FormDialog, useConfirm } from '@shell/dialogs';
import { FilterBar, FilterItem } from '@shell/filters';
import { PageHeader } from '@shell/frame';
import { useListParams } from '@shell/lists';
import { usePermission } from '@shell/permissions';
import { useCompanyScope } from '@shell/session';
import { DataTable, column } from '@shell/table';
import { Button, Field, Input } from '@shell/ui';
import { isPastSessionDate, type ExamSession } from '../api/exam-applications';
import { examListOptions, useExamChange } from '../api/exam-lists-query';

const today = () => new Date().toISOString().slice(0, 10);

const schema = z.object({
  name: z
    .string()
    .trim()
    .min(1, 'Lütfen oturum adını belirtin.')
    .min(2, 'Oturum adını en az 2 karakter belirtin.'),
  exam_at: z
    .string()
    .min(1, 'Lütfen oturum tarihini belirtin.')
    .refine(
      (value) => !isPastSessionDate(value, today()),
      'Oturum tarihini geçmiş bir tarih belirtemezsiniz.',
    ),
  exam_hour: z.string().min(1, 'Lütfen oturum saatini belirtin.'),
});
type Values = z.infer<typeof schema>;

/** Exam sessions: list, create, update and delete. */
export default function ExamSessionsPage() {
  const { companyId } = useCompanyScope();
  const confirm = useConfirm();
  const canCreate = usePermission('ROLE_APPLICATIONS_EXAM_SESSIONS_CREATE');
  const list = useListParams({ defaults: { page: 1, limit: 10, sortBy: 'desc', name: '', exam_at: '' } });
  const query = useQuery(
    examListOptions<ExamSession>('sessions', '/examsessions/list', companyId, list.applied),
  );
  const [editing, setEditing] = useState<ExamSession | 'new' | null>(null);
  const loaded = editing && editing !== 'new' ? editing : undefined;
  const hourEdited = useRef(false);
  const save = useExamChange<Values>(
    loaded ? '/examsessions/update' : '/examsessions/create',
    'sessions',
    (values, company) =>
      loaded
        ? {
            ...loaded,
            name: values.name,
            exam_at: values.exam_at,
            exam_hour: hourEdited.current ? values.exam_hour : loaded.exam_hour,
            exam_session_id: company,
          }
        : { ...values, exam_session_id: company },
  );
  const remove = useExamChange<ExamSession>('/examsessions/delete', 'sessions', (row, company) => ({
    id: row.id,
    exam_session_id: company,
  }));

  return (
    <div className="flex flex-col gap-4">
      <PageHeader
        title="Sınav Oturumları"
        actions={canCreate ? <Button onClick={() => setEditing('new')}>Oluştur</Button> : null}
      />
      <DataTable<ExamSession>
        label="Sınav Oturumları"
        data={query.data}
        list={list}
        isLoading={query.isLoading}
        isFetching={query.isFetching}
        error={query.error}
        onRetry={() => void query.refetch()}
        noun="sınav oturumu"
        columns={[
          column.text<ExamSession>('name', 'Oturum Adı'),
          column.date<ExamSession>('exam_at', 'Tarihi'),
          column.text<ExamSession>('exam_hour', 'Saati', { width: 100 }),
          column.dateTime<ExamSession>('created_at', 'Oluşturulma Tarihi'),
          column.dateTime<ExamSession>('updated_at', 'Güncellenme Tarihi'),
        ]}
        rowActions={[
          {
            key: 'edit',
            label: 'Güncelle',
            permission: 'ROLE_APPLICATIONS_EXAM_SESSIONS_EDIT',
            onSelect: (row) => setEditing(row),
          },
          {
            key: 'delete',
            label: 'Sil',
            tone: 'destructive',
            permission: 'ROLE_APPLICATIONS_EXAM_SESSIONS_DELETE',
            onSelect: (row) =>
              void confirm({
                title: 'Oturum Sil',
                message: 'Sınav oturumunu silmek istediğinize emin misiniz?',
                confirmLabel: 'Sil',
                tone: 'destructive',
                successMessage: 'Sınav oturumu başarıyla silindi.',
                onConfirm: () => remove.mutateAsync(row),
              }),
          },
        ]}
        filters={
          <FilterBar list={list} onRefetch={() => void query.refetch()} busy={query.isFetching}>
            <FilterItem label="Oturum Adı:" htmlFor="session-name">
              <Input
                id="session-name"
                value={list.draft.name}
                onChange={(e) => list.set('name', e.target.value)}
              />
            </FilterItem>
            <FilterItem label="Oturum Tarihi:" htmlFor="session-date">
              <Input
                id="session-date"
                type="date"
                value={list.draft.exam_at}
                onChange={(e) => list.set('exam_at', e.target.value)}
              />
            </FilterItem>
          </FilterBar>
        }
      />
      <FormDialog<Values>
        open={editing !== null}
        onOpenChange={(open) => {
          if (!open) setEditing(null);
        }}
        title={loaded ? 'Sınav Oturumu Güncelle' : 'Sınav Oturumu Oluştur'}
        submitLabel={loaded ? 'Güncelle' : 'Oluştur'}
        schema={schema}
        defaultValues={{
          name: loaded?.name ?? '',
          exam_at: loaded?.exam_at ?? '',
          exam_hour: loaded?.exam_hour ?? '',
        }}
        successMessage={
          loaded ? 'Sınav oturumu başarıyla güncellendi.' : 'Sınav oturumu başarıyla oluşturuldu.'
        }
        onSubmit={(values) => save.mutateAsync(values)}
      >
        {(form) => {
          hourEdited.current = form.formState.dirtyFields.exam_hour === true;
          const errors = form.formState.errors;
          return (
            <>
              <Field label="Oturum Adı" required error={errors.name?.message}>
                <Input {...form.register('name')} />
              </Field>
              <Field label="Oturum Tarihi" required error={errors.exam_at?.message}>
                <Input type="date" {...form.register('exam_at')} />
              </Field>
              <Field label="Oturum Saati" required error={errors.exam_hour?.message}>
                <Input type="time" {...form.register('exam_hour')} />
              </Field>
            </>
          );
        }}
      </FormDialog>
    </div>
  );
}
