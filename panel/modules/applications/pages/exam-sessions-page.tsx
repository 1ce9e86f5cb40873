import { useQuery } from '@tanstack/react-query';
import { z } from 'zod';
import { FilterItem } from '@shell/filters';
import { ListPage } from '@shell/list-page';
import { useListParams } from '@shell/lists';
import { useCompanyScope } from '@shell/session';
import { column } from '@shell/table';
import { DateField, Field, FormDateField, FormTimeField, Input } from '@shell/ui';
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

const columns = [
  column.text<ExamSession>('name', 'Oturum Adı'),
  column.date<ExamSession>('exam_at', 'Tarihi'),
  column.text<ExamSession>('exam_hour', 'Saati', { width: 100 }),
  column.dateTime<ExamSession>('created_at', 'Oluşturulma Tarihi'),
  column.dateTime<ExamSession>('updated_at', 'Güncellenme Tarihi'),
];

/** Exam sessions: list, create, update and delete. */
export default function ExamSessionsPage() {
  const { companyId } = useCompanyScope();
  const list = useListParams({ defaults: { page: 1, limit: 10, sortBy: 'desc', name: '', exam_at: '' } });
  const query = useQuery(
    examListOptions<ExamSession>('sessions', '/examsessions/list', companyId, list.applied),
  );
  const create = useExamChange<Values>('/examsessions/create', 'sessions', (values, company) => ({
    ...values,
    exam_session_id: company,
  }));
  // The stored hour goes back exactly as it was unless the user changed it.
  const update = useExamChange<{ values: Values; row: ExamSession; hourChanged: boolean }>(
    '/examsessions/update',
    'sessions',
    ({ values, row, hourChanged }, company) => ({
      ...row,
      name: values.name,
      exam_at: values.exam_at,
      exam_hour: hourChanged ? values.exam_hour : row.exam_hour,
      exam_session_id: company,
    }),
  );
  const remove = useExamChange<ExamSession>('/examsessions/delete', 'sessions', (row, company) => ({
    id: row.id,
    exam_session_id: company,
  }));

  return (
    <ListPage<ExamSession, Values>
      title="Sınav Oturumları"
      noun="sınav oturumu"
      columns={columns}
      list={list}
      query={query}
      filters={
        <>
          <FilterItem label="Oturum Adı:" htmlFor="session-name">
            <Input
              id="session-name"
              value={list.draft.name}
              onChange={(e) => list.set('name', e.target.value)}
            />
          </FilterItem>
          <FilterItem label="Oturum Tarihi:" htmlFor="session-date">
            <DateField
              id="session-date"
              value={list.draft.exam_at}
              onValueChange={(value) => list.set('exam_at', value)}
            />
          </FilterItem>
        </>
      }
      form={{
        schema,
        empty: { name: '', exam_at: '', exam_hour: '' },
        fromRow: (row) => ({
          name: row.name ?? '',
          exam_at: row.exam_at ?? '',
          exam_hour: row.exam_hour ?? '',
        }),
        title: { create: 'Sınav Oturumu Oluştur', edit: 'Sınav Oturumu Güncelle' },
        success: {
          create: 'Sınav oturumu başarıyla oluşturuldu.',
          edit: 'Sınav oturumu başarıyla güncellendi.',
        },
        fields: (form) => {
          const errors = form.formState.errors;
          return (
            <>
              <Field label="Oturum Adı" required error={errors.name?.message}>
                <Input {...form.register('name')} />
              </Field>
              <Field label="Oturum Tarihi" required error={errors.exam_at?.message}>
                <FormDateField control={form.control} name="exam_at" />
              </Field>
              <Field label="Oturum Saati" required error={errors.exam_hour?.message}>
                <FormTimeField control={form.control} name="exam_hour" />
              </Field>
            </>
          );
        },
      }}
      create={{
        permission: 'ROLE_APPLICATIONS_EXAM_SESSIONS_CREATE',
        run: (values) => create.mutateAsync(values),
      }}
      edit={{
        permission: 'ROLE_APPLICATIONS_EXAM_SESSIONS_EDIT',
        run: (values, row, { changed }) =>
          update.mutateAsync({ values, row, hourChanged: changed.has('exam_hour') }),
      }}
      remove={{
        permission: 'ROLE_APPLICATIONS_EXAM_SESSIONS_DELETE',
        title: 'Oturum Sil',
        message: () => 'Sınav oturumunu silmek istediğinize emin misiniz?',
        success: 'Sınav oturumu başarıyla silindi.',
        run: (row) => remove.mutateAsync(row),
      }}
    />
  );
}
