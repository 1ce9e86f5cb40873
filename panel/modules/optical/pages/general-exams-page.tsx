import { useQuery } from '@tanstack/react-query';
import { Controller, type UseFormReturn } from 'react-hook-form';
import { useNavigate } from 'react-router';
import { ApiError } from '@shell/api';
import {
  ClassBranchFields,
  NewDocumentsField,
  StoredDocumentsField,
  WallClockInput,
  documentsColumn,
  individualColumn,
} from '@shell/assignment';
import { useClassLookup } from '@shell/class-choice';
import { useConfirm } from '@shell/dialogs';
import { ListPage } from '@shell/list-page';
import { useListParams } from '@shell/lists';
import { useCompanyScope } from '@shell/session';
import { column } from '@shell/table';
import { Field, Input, Switch } from '@shell/ui';
import { useStudentLookup } from '@modules/applications';
import { generalExamSchema, type GeneralExamValues } from '../api/general-exam-schema';
import {
  generalExamListOptions,
  isIndividual,
  useGeneralExamCreate,
  useGeneralExamDelete,
  useGeneralExamDocumentsUpload,
  useGeneralExamUpdate,
  type GeneralExam,
} from '../api/general-exams';
import { ExamDescriptionField } from '../components/exam-description-field';

const columns = [
  column.recordNo<GeneralExam>('id', 'Sınav No.', { width: 90, align: 'start' }),
  column.text<GeneralExam>('class', 'Sınıf', {
    width: 100,
    minWidth: 85,
    value: (row) => row.class?.name || '-',
  }),
  column.text<GeneralExam>('branch', 'Şube', { width: 100, value: (row) => row.branch?.name || '-' }),
  column.text<GeneralExam>('exam_name', 'Sınav Adı', { value: (row) => row.exam_name || '-' }),
  column.dateTime<GeneralExam>('exam_date', 'Sınav Tarihi'),
  column.text<GeneralExam>('duration', 'Sınav Süresi', {
    width: 110,
    value: (row) => (row.duration_minutes ? `${row.duration_minutes} dk` : '-'),
  }),
  documentsColumn<GeneralExam>((row) => row.documents, 130),
  // In the column chooser; shown ones that do not fit move into the row's detail. An individual exam
  // already shows "-" for its class and branch.
  individualColumn<GeneralExam>('Bireysel Sınav', isIndividual, { optional: 'hidden' }),
  column.dateTime<GeneralExam>('created_at', 'Oluşturma Tarihi', { optional: 'hidden' }),
  column.dateTime<GeneralExam>('updated_at', 'Güncelleme Tarihi', { optional: 'hidden' }),
];

const empty: GeneralExamValues = {
  individual: false,
  students: [],
  class_id: '',
  branch_id: '',
  exam_name: '',
  exam_description: '',
  exam_date: '',
  duration_minutes: '',
  documents: [],
  addresses: [],
};

function fromRow(row: GeneralExam): GeneralExamValues {
  return {
    individual: isIndividual(row),
    students: (row.registration_id ?? []).map((id) => ({ value: id, label: String(id) })),
    class_id: row.class_id ?? '',
    branch_id: row.branch_id ?? '',
    exam_name: row.exam_name ?? '',
    exam_description: row.exam_description ?? '',
    exam_date: row.exam_date ?? '',
    duration_minutes: row.duration_minutes ?? '',
    documents: [],
    addresses: row.documents ?? [],
  };
}

/** Registered students with an active period, plus any already chosen (named by their id when unknown). */
function StudentsField({ form }: { form: UseFormReturn<GeneralExamValues> }) {
  const { options } = useStudentLookup();
  const periods = useClassLookup('periods');
  const active = periods.rows.find((period) => period.is_active)?.id;
  return (
    <Controller
      control={form.control}
      name="students"
      render={({ field }) => {
        const offered = options
          .filter((option) => active === undefined || option.record.period?.id === active)
          .map((option) => ({ value: Number(option.value), label: option.label }));
        for (const chosen of field.value)
          if (!offered.some((option) => option.value === chosen.value)) {
            const known = options.find((option) => Number(option.value) === chosen.value);
            offered.push({ value: chosen.value, label: known?.label ?? String(chosen.value) });
          }
        return (
          <Field label="Öğrenci Adı" required error={form.formState.errors.students?.message}>
            <select
              multiple
              aria-label="Öğrenci adı seçin"
              className="min-h-28 rounded-md border border-app-border p-1 text-sm"
              value={field.value.map((student) => String(student.value))}
              onChange={(event) =>
                field.onChange(
                  [...event.target.selectedOptions].map((option) => ({
                    value: Number(option.value),
                    label: option.text,
                  })),
                )
              }
            >
              {offered.length === 0 ? <option disabled>Kişi bulunamadı</option> : null}
              {offered.map((option) => (
                <option key={option.value} value={String(option.value)}>
                  {option.label}
                </option>
              ))}
            </select>
          </Field>
        );
      }}
    />
  );
}

function ExamFields({ form, row }: { form: UseFormReturn<GeneralExamValues>; row: GeneralExam | undefined }) {
  const errors = form.formState.errors;
  const individual = form.watch('individual');
  const upload = useGeneralExamDocumentsUpload();
  return (
    <>
      <Controller
        control={form.control}
        name="individual"
        render={({ field }) => (
          <Switch checked={field.value} onCheckedChange={field.onChange} label="Bireysel Sınav" />
        )}
      />
      {individual ? (
        <StudentsField form={form} />
      ) : (
        <ClassBranchFields form={form} classField="class_id" branchField="branch_id" />
      )}
      {row ? (
        <StoredDocumentsField form={form} name="addresses" upload={upload} listLabel="Sınav dokümanları" />
      ) : (
        <NewDocumentsField form={form} name="documents" />
      )}
      <Field label="Sınav Adı" required error={errors.exam_name?.message}>
        <Input {...form.register('exam_name')} />
      </Field>
      <Controller
        control={form.control}
        name="exam_description"
        render={({ field }) => (
          <Field label="Sınav Detayı" required error={errors.exam_description?.message}>
            <ExamDescriptionField value={field.value} onChange={field.onChange} />
          </Field>
        )}
      />
      <div className="grid gap-3 sm:grid-cols-2">
        <Controller
          control={form.control}
          name="exam_date"
          render={({ field }) => (
            <Field label="Sınav Tarihi" required error={errors.exam_date?.message}>
              <WallClockInput value={field.value} onChange={field.onChange} timeLabel="Sınav Saati" />
            </Field>
          )}
        />
        <Controller
          control={form.control}
          name="duration_minutes"
          render={({ field }) => (
            <Field label="Sınav Süresi" required error={errors.duration_minutes?.message}>
              <Input
                type="number"
                min={1}
                inputMode="numeric"
                placeholder="dakika"
                value={field.value}
                onChange={(event) =>
                  field.onChange(event.target.value === '' ? '' : Number(event.target.value))
                }
              />
            </Field>
          )}
        />
      </div>
    </>
  );
}

/** The written exams, paged by the service, with create, update, delete and the way to their evaluation. */
export default function GeneralExamsPage() {
  const { companyId } = useCompanyScope();
  const confirm = useConfirm();
  const navigate = useNavigate();
  const list = useListParams({ defaults: { page: 1, limit: 10, sortBy: '' } });
  const query = useQuery(generalExamListOptions(companyId, list.applied));
  const create = useGeneralExamCreate();
  const update = useGeneralExamUpdate();
  const remove = useGeneralExamDelete();

  return (
    <ListPage<GeneralExam, GeneralExamValues>
      title="Sınavlar"
      noun="sınav"
      columns={columns}
      list={list}
      query={query}
      table={{ sortSelect: true, columnsKey: 'general-exams', layout: { foldColumns: true } }}
      form={{
        schema: generalExamSchema,
        empty,
        fromRow,
        size: 'lg',
        title: { create: 'Sınav Oluştur', edit: 'Sınav Güncelle' },
        success: { create: 'Sınav başarıyla oluşturuldu.', edit: 'Sınav başarıyla güncellendi.' },
        fields: (form, row) => <ExamFields form={form} row={row} />,
      }}
      create={{
        label: 'Sınav Oluştur',
        submitLabel: 'Oluştur',
        permission: 'ROLE_EXAMS_CREATE',
        run: (values) => create.mutateAsync(values),
      }}
      edit={{
        permission: 'ROLE_EXAMS_EDIT',
        run: async (values, row, { changed }) => {
          const agreed = await confirm({
            title: 'Sınav Güncelle',
            message: (
              <>
                <strong>{row.exam_name}</strong> adlı sınav güncellenecek.
                <br />
                Bu sınavın kaydedilmiş değerlendirmeleri velilerin mobil uygulamasında sınav bilgileriyle
                birlikte görünür: ad, detay ve tarih değişikliği orada hemen yansır; sınıf / şube değişikliği
                değerlendirmeleri yeni sınıf / şubedeki velilere açar.
                <br />
                Devam etmek istiyor musunuz?
              </>
            ),
            confirmLabel: 'Güncelle',
          });
          // Declining keeps the dialog open with what was typed.
          if (!agreed) throw new ApiError({ isCanceled: true });
          return update.mutateAsync({ row, values, durationChanged: changed.has('duration_minutes') });
        },
      }}
      rowActions={[
        {
          key: 'evaluate',
          label: 'Değerlendir',
          permission: 'ROLE_EXAMS_EDIT',
          onSelect: (row) => void navigate(`/general-exam/exams/list/${row.id}`),
        },
      ]}
      remove={{
        permission: 'ROLE_EXAMS_DELETE',
        title: 'Sınav Sil',
        message: (row) => (
          <>
            <strong>{row.exam_name}</strong> adlı sınavı silmek istediğinize emin misiniz?
            <br />
            Bu sınava ait değerlendirmeler velilerin mobil uygulamasından kaldırılır.
            <br />
            Devam etmek istiyor musunuz?
          </>
        ),
        success: 'Sınav başarıyla silindi.',
        run: (row) => remove.mutateAsync(row),
      }}
    />
  );
}
