import { useQuery } from '@tanstack/react-query';
import { Controller, type UseFormReturn } from 'react-hook-form';
import { ApiError } from '@shell/api';
import {
  ClassBranchFields,
  NewDocumentsField,
  StoredDocumentsField,
  WallClockInput,
  documentsColumn,
  individualColumn,
} from '@shell/assignment';
import { LookupSelect } from '@shell/class-choice';
import { useConfirm } from '@shell/dialogs';
import { ListPage } from '@shell/list-page';
import { useListParams } from '@shell/lists';
import { useCompanyScope } from '@shell/session';
import { column } from '@shell/table';
import { Button, Field, Sheet, SheetContent, SheetTrigger, Switch } from '@shell/ui';
import { StudentMultiPicker, type StudentOption } from '@modules/applications';
import { safeHomeworkHtml } from '../api/homework-html';
import { homeworkSchema, type HomeworkValues } from '../api/homework-schema';
import {
  homeworkListOptions,
  useHomeworkCreate,
  useHomeworkDelete,
  useHomeworkDocumentsUpload,
  useHomeworkLessons,
  useHomeworkUpdate,
} from '../api/homeworks';
import type { Homework } from '../api/types';
import { RichTextField } from '@shell/rich-text';

const columns = [
  column.recordNo<Homework>('id', 'Ödev No.', { width: 90, align: 'start', optional: 'hidden' }),
  column.text<Homework>('student', 'Öğrenci', {
    width: 160,
    minWidth: 120,
    value: (row) => row.registration_info?.name_lastname ?? '-',
  }),
  column.text<Homework>('class', 'Sınıf', {
    width: 100,
    minWidth: 85,
    value: (row) => row.classes?.name ?? '-',
  }),
  column.text<Homework>('branch', 'Şube', { width: 100, value: (row) => row.classes_branch?.name ?? '-' }),
  column.text<Homework>('lesson', 'Ders', {
    width: 120,
    minWidth: 110,
    value: (row) => row.lessons?.name ?? '',
  }),
  column.custom<Homework>('details', 'Açıklama', {
    width: 110,
    render: (row) => (
      <Sheet>
        <SheetTrigger asChild>
          <Button type="button" variant="link" size="sm">
            Detaylar
          </Button>
        </SheetTrigger>
        <SheetContent title="Ödev Detayları">
          <div
            className="prose max-w-none text-sm"
            dangerouslySetInnerHTML={{ __html: safeHomeworkHtml(row.homework_details) }}
          />
        </SheetContent>
      </Sheet>
    ),
  }),
  documentsColumn<Homework>((row) => row.documents, 150),
  individualColumn<Homework>('Bireysel Ödev', (row) => (row.registration_ids ?? []).length > 0, {
    optional: 'hidden',
  }),
  column.dateTime<Homework>('homework_time', 'Bitiş Tarihi'),
  column.dateTime<Homework>('created_at', 'Oluşturma Tarihi', { optional: 'hidden' }),
  column.dateTime<Homework>('updated_at', 'Güncelleme Tarihi', { optional: 'hidden' }),
];

const empty: HomeworkValues = {
  individual: false,
  students: [],
  classes_id: '',
  classes_branch_id: '',
  lessons_id: '',
  homework_details: '',
  homework_time: '',
  documents: [],
  addresses: [],
};

function fromRow(row: Homework): HomeworkValues {
  return {
    individual: (row.registration_ids ?? []).length > 0,
    students: [],
    classes_id: row.classes_id ?? '',
    classes_branch_id: row.classes_branch_id ?? '',
    lessons_id: row.lessons_id ?? '',
    homework_details: row.homework_details ?? '',
    homework_time: row.homework_time ?? '',
    documents: [],
    addresses: row.documents ?? [],
  };
}

/** Students of a period that is over are not given new homework; a record without period stays. */
const inActivePeriod = (option: StudentOption) => option.record.period?.is_active !== false;

function StudentsField({ form }: { form: UseFormReturn<HomeworkValues> }) {
  return (
    <Controller
      control={form.control}
      name="students"
      render={({ field }) => (
        <Field label="Öğrenci Adı" required error={form.formState.errors.students?.message}>
          <StudentMultiPicker
            placeholder="Öğrenci adı seçin"
            only={inActivePeriod}
            value={field.value}
            onValueChange={field.onChange}
            onBlur={field.onBlur}
          />
        </Field>
      )}
    />
  );
}

/** All homework, paged by the service, with the create dialog and delete. */
export default function HomeworkListPage() {
  const { companyId } = useCompanyScope();
  const confirm = useConfirm();
  const list = useListParams({ defaults: { page: 1, limit: 10, sortBy: '' } });
  const query = useQuery(homeworkListOptions(companyId, list.applied, 'all'));
  const lessons = useHomeworkLessons();
  const create = useHomeworkCreate();
  const update = useHomeworkUpdate();
  const remove = useHomeworkDelete();
  const upload = useHomeworkDocumentsUpload();
  const lessonOptions = (lessons.data ?? []).map((row) => ({ value: row.id, label: row.name ?? '' }));

  return (
    <ListPage<Homework, HomeworkValues>
      title="Ödevler"
      noun="ödev"
      columns={columns}
      list={list}
      query={query}
      table={{ sortSelect: true, columnsKey: 'homeworks', layout: { foldColumns: true } }}
      form={{
        schema: homeworkSchema,
        empty,
        fromRow,
        size: 'lg',
        title: { create: 'Ödev Oluştur', edit: 'Ödev Güncelle' },
        success: { create: 'Ödev başarıyla oluşturuldu.', edit: 'Ödev başarıyla güncellendi.' },
        fields: (form, row) => {
          const errors = form.formState.errors;
          const individual = form.watch('individual');
          return (
            <>
              {row ? null : (
                <Controller
                  control={form.control}
                  name="individual"
                  render={({ field }) => (
                    <Switch checked={field.value} onCheckedChange={field.onChange} label="Bireysel Ödev" />
                  )}
                />
              )}
              {individual ? (
                row ? null : (
                  <StudentsField form={form} />
                )
              ) : (
                <ClassBranchFields form={form} classField="classes_id" branchField="classes_branch_id" />
              )}
              <Controller
                control={form.control}
                name="lessons_id"
                render={({ field }) => (
                  <Field label="Ders" required error={errors.lessons_id?.message}>
                    <LookupSelect
                      placeholder="Ders seçin"
                      emptyText="Ders bulunamadı"
                      options={lessonOptions}
                      value={field.value}
                      onValueChange={field.onChange}
                    />
                  </Field>
                )}
              />
              {row ? (
                <StoredDocumentsField
                  form={form}
                  name="addresses"
                  upload={upload}
                  listLabel="Ödev dokümanları"
                />
              ) : (
                <NewDocumentsField form={form} name="documents" />
              )}
              <Controller
                control={form.control}
                name="homework_details"
                render={({ field }) => (
                  <Field label="Ödev Detayı" required error={errors.homework_details?.message}>
                    <RichTextField value={field.value} onChange={field.onChange} />
                  </Field>
                )}
              />
              <Controller
                control={form.control}
                name="homework_time"
                render={({ field }) => (
                  <Field label="Ödev Bitiş Tarihi" required error={errors.homework_time?.message}>
                    <WallClockInput
                      value={field.value}
                      onChange={field.onChange}
                      timeLabel="Ödev Bitiş Saati"
                    />
                  </Field>
                )}
              />
            </>
          );
        },
      }}
      create={{
        label: 'Ödev Oluştur',
        submitLabel: 'Oluştur',
        permission: 'ROLE_HOMEWORKS_CREATE',
        run: async (values) => {
          const agreed = await confirm({
            title: 'Ödev Oluştur',
            message: (
              <>
                {values.individual
                  ? `Seçilen ${values.students.length} öğrenciye ve velisine`
                  : 'Seçilen sınıf ve şubenin bildirim izni açık öğrencilerine ve velilerine'}{' '}
                ödev bildirimi gönderilecek. Mobil uygulamayı kullananlara anlık bildirim, kullanmayanlara SMS
                gider (öğrencinin ve velinin telefonuna).
                <br />
                Devam etmek istiyor musunuz?
              </>
            ),
            confirmLabel: 'Oluştur ve Gönder',
          });
          // Declining keeps the dialog open with what was typed.
          if (!agreed) throw new ApiError({ isCanceled: true });
          return create.mutateAsync(values);
        },
      }}
      edit={{
        permission: 'ROLE_HOMEWORKS_EDIT',
        run: (values, row) => update.mutateAsync({ row, values }),
      }}
      remove={{
        permission: 'ROLE_HOMEWORKS_DELETE',
        title: 'Ödev Sil',
        message: (row) => (
          <>
            <strong>{row.id}</strong> numaralı {row.lessons?.name ?? ''} ödevini silmek istediğinize emin
            misiniz?
          </>
        ),
        success: 'Ödev başarıyla silindi.',
        run: (row) => remove.mutateAsync(row),
      }}
    />
  );
}
