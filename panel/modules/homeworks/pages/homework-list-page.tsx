import { useEffect } from 'react';
import { useQuery } from '@tanstack/react-query';
import { Controller, type UseFormReturn } from 'react-hook-form';
import { ApiError, toast } from '@shell/api';
import { BranchPicker, ClassPicker, branchAfterClassChange, useClassLookup } from '@shell/class-choice';
import { LookupSelect } from '@shell/class-choice';
import { useConfirm } from '@shell/dialogs';
import { ListPage } from '@shell/list-page';
import { useListParams } from '@shell/lists';
import { useCompanyScope } from '@shell/session';
import { column } from '@shell/table';
import { Badge, Button, Field, Input, Sheet, SheetContent, SheetTrigger, Switch } from '@shell/ui';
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
  column.custom<Homework>('documents', 'Dokümanlar', {
    width: 150,
    render: (row) =>
      row.documents && row.documents.length > 0 ? (
        <span className="flex flex-wrap gap-1">
          {row.documents.map((address, index) => (
            <a key={address} href={address} target="_blank" rel="noopener noreferrer">
              <Badge tone="primary">{index + 1}. Doküman</Badge>
            </a>
          ))}
        </span>
      ) : (
        <Badge tone="danger">Doküman yok</Badge>
      ),
  }),
  column.badge<Homework>('individual', 'Bireysel Ödev', {
    optional: 'hidden',
    badge: (row) =>
      (row.registration_ids ?? []).length > 0
        ? { tone: 'success', text: 'Evet' }
        : { tone: 'danger', text: 'Hayır' },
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

/** The update dialog's documents: picked files are stored at once and their addresses listed. */
function StoredDocumentsField({ form }: { form: UseFormReturn<HomeworkValues> }) {
  const upload = useHomeworkDocumentsUpload();
  const addresses = form.watch('addresses');
  return (
    <div className="flex flex-col">
      <Field label="Doküman Ekle">
        <Input
          type="file"
          multiple
          accept="application/pdf,application/msword"
          disabled={upload.isPending}
          onChange={(event) => {
            const input = event.currentTarget;
            const files = [...(input.files ?? [])];
            if (files.length === 0) return;
            upload.mutate(files, {
              onSuccess: (added) => {
                form.setValue('addresses', [...form.getValues('addresses'), ...added], { shouldDirty: true });
                toast.success('Doküman başarıyla yüklendi.');
              },
              onSettled: () => {
                input.value = '';
              },
            });
          }}
        />
      </Field>
      {addresses.length > 0 ? (
        <ul className="mt-2 flex flex-col gap-1 text-sm" aria-label="Ödev dokümanları">
          {addresses.map((address, index) => (
            <li key={address} className="flex items-center gap-2">
              <a href={address} target="_blank" rel="noopener noreferrer" className="underline">
                {index + 1}. Doküman
              </a>
              <Button
                type="button"
                size="sm"
                variant="ghost"
                aria-label={`${index + 1}. Doküman Sil`}
                onClick={() =>
                  form.setValue(
                    'addresses',
                    addresses.filter((kept) => kept !== address),
                    { shouldDirty: true },
                  )
                }
              >
                Sil
              </Button>
            </li>
          ))}
        </ul>
      ) : null}
    </div>
  );
}

/** Clears a branch that does not belong to a newly chosen class. */
function BranchFollowsClass({ form }: { form: UseFormReturn<HomeworkValues> }) {
  const branches = useClassLookup('classBranches');
  const classId = form.watch('classes_id');
  useEffect(() => {
    const branch = form.getValues('classes_branch_id');
    const kept = branchAfterClassChange(branches.rows, classId, branch);
    if (kept !== branch) form.setValue('classes_branch_id', kept);
  }, [classId, branches.rows, form]);
  return null;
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
                <div className="grid gap-3 sm:grid-cols-2">
                  <BranchFollowsClass form={form} />
                  <Controller
                    control={form.control}
                    name="classes_id"
                    render={({ field }) => (
                      <Field label="Sınıf" required error={errors.classes_id?.message}>
                        <ClassPicker value={field.value} onValueChange={field.onChange} />
                      </Field>
                    )}
                  />
                  <Controller
                    control={form.control}
                    name="classes_branch_id"
                    render={({ field }) => (
                      <Field label="Şube" required error={errors.classes_branch_id?.message}>
                        <BranchPicker
                          filterByClass
                          withClassName
                          classId={form.watch('classes_id')}
                          placeholder="Lütfen önce sınıf, daha sonrasında şube seçin"
                          value={field.value}
                          onValueChange={field.onChange}
                        />
                      </Field>
                    )}
                  />
                </div>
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
                <StoredDocumentsField form={form} />
              ) : (
                <Controller
                  control={form.control}
                  name="documents"
                  render={({ field }) => (
                    <Field label="Doküman Ekle">
                      <Input
                        type="file"
                        multiple
                        accept="application/pdf,application/msword"
                        onChange={(event) => field.onChange([...(event.target.files ?? [])])}
                      />
                    </Field>
                  )}
                />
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
                    <Input
                      type="datetime-local"
                      value={field.value ? field.value.slice(0, 16) : ''}
                      onChange={(event) =>
                        field.onChange(event.target.value ? `${event.target.value}:00.000Z` : '')
                      }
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
