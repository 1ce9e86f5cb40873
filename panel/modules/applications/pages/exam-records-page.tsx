import { useRef, useState } from 'react';
import { useQuery } from '@tanstack/react-query';
import { Controller } from 'react-hook-form';
import { z } from 'zod';
import { FormDialog, useConfirm } from '@shell/dialogs';
import { ExcelButton } from '@shell/export';
import { FilterBar, FilterItem } from '@shell/filters';
import { PageHeader } from '@shell/frame';
import { DigitsInput, IdentityNumberInput } from '@shell/inputs';
import { useListParams } from '@shell/lists';
import { useCompanyScope } from '@shell/session';
import { DataTable, column } from '@shell/table';
import { Button, Field, Input } from '@shell/ui';
import { examRecordsWorkbook, type ExamRecord } from '../api/exam-applications';
import { examListOptions, useExamChange } from '../api/exam-lists-query';

const schema = z.object({
  name_lastname: z.string().trim().min(1, 'Adı Soyadı bilgisi zorunludur'),
  identity: z
    .string()
    .min(1, 'T.C Kimlik numarası zorunludur.')
    .min(11, 'Minimum 11 karakter girin')
    .max(11, 'Maksimum 11 karakter girin'),
  phone: z.string(),
});
type Values = z.infer<typeof schema>;

/** Exam candidates: list, create, update and delete. */
export default function ExamRecordsPage() {
  const { companyId } = useCompanyScope();
  const confirm = useConfirm();
  const list = useListParams({ defaults: { page: 1, limit: 10, name: '' } });
  const query = useQuery(
    examListOptions<ExamRecord>('records', '/exam/records/list', companyId, list.applied),
  );
  const [editing, setEditing] = useState<ExamRecord | 'new' | null>(null);
  const loaded = editing && editing !== 'new' ? editing : undefined;
  const save = useExamChange<{ values: Values; edited: Set<string> }>(
    loaded ? '/exam/records/update' : '/exam/records/create',
    '*',
    ({ values, edited }, company) =>
      loaded
        ? {
            id: loaded.id,
            name_lastname: values.name_lastname,
            phone: edited.has('phone') ? values.phone.slice(0, 10) : loaded.phone,
            identity: edited.has('identity') ? values.identity : loaded.identity,
            company_id: company,
          }
        : { ...values, phone: values.phone.slice(0, 10), company_id: company },
  );
  const remove = useExamChange<ExamRecord>('/exam/records/delete', '*', (row, company) => ({
    id: row.id,
    company_id: company,
  }));
  const dirty = useRef<Record<string, unknown>>({});

  return (
    <div className="flex flex-col gap-4">
      <PageHeader
        title="Sınav Başvuruları"
        actions={<Button onClick={() => setEditing('new')}>Kayıt Oluştur</Button>}
      />
      <DataTable<ExamRecord>
        label="Sınav Kayıtları"
        data={query.data}
        list={list}
        isLoading={query.isLoading}
        isFetching={query.isFetching}
        error={query.error}
        onRetry={() => void query.refetch()}
        noun="başvuru"
        columns={[
          column.text<ExamRecord>('name_lastname', 'Adı Soyadı'),
          column.text<ExamRecord>('identity', 'T.C. Kimlik'),
          column.phone<ExamRecord>('phone', 'Telefon'),
          column.date<ExamRecord>('created_at', 'Kayıt Tarihi', { format: 'dateLong' }),
        ]}
        rowActions={[
          { key: 'edit', label: 'Güncelle', onSelect: (row) => setEditing(row) },
          {
            key: 'delete',
            label: 'Sil',
            tone: 'destructive',
            permission: 'ROLE_APPLICATIONS_EXAM_DELETE',
            onSelect: (row) =>
              void confirm({
                title: 'Sınav Kaydı Sil',
                message: (
                  <>
                    <strong>{row.name_lastname}</strong> kişisinin sınav kaydını silmek istediğine emin misin?
                  </>
                ),
                confirmLabel: 'Sil',
                tone: 'destructive',
                successMessage: 'Sınav kaydı başarıyla silindi.',
                onConfirm: () => remove.mutateAsync(row),
              }),
          },
        ]}
        filters={
          <FilterBar
            list={list}
            onRefetch={() => void query.refetch()}
            busy={query.isFetching}
            actions={
              <ExcelButton
                definition={() => examRecordsWorkbook(query.data?.results ?? [])}
                label="Excel İndir"
              />
            }
          >
            <FilterItem label="Adı Soyadı:" htmlFor="exam-record-name">
              <Input
                id="exam-record-name"
                value={list.draft.name}
                onChange={(e) => list.set('name', e.target.value)}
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
        title={loaded ? 'Sınav Kaydı Güncelle' : 'Sınav Kaydı Oluştur'}
        submitLabel={loaded ? 'Güncelle' : 'Ekle'}
        schema={schema}
        defaultValues={{
          name_lastname: loaded?.name_lastname ?? '',
          identity: loaded?.identity ?? '',
          phone: loaded?.phone ?? '',
        }}
        successMessage={loaded ? 'Sınav kaydı başarıyla güncellendi.' : 'Sınav kaydı başarıyla oluşturuldu.'}
        onSubmit={(values) =>
          save.mutateAsync({
            values,
            edited: new Set(Object.keys(dirty.current).filter((key) => dirty.current[key])),
          })
        }
      >
        {(form) => {
          dirty.current = form.formState.dirtyFields;
          const errors = form.formState.errors;
          return (
            <>
              <Field label="Adı Soyadı:" required error={errors.name_lastname?.message}>
                <Input {...form.register('name_lastname')} />
              </Field>
              <Controller
                control={form.control}
                name="identity"
                render={({ field }) => (
                  <Field label="T.C. Kimlik Numarası:" required error={errors.identity?.message}>
                    <IdentityNumberInput
                      name={field.name}
                      value={field.value}
                      onValueChange={field.onChange}
                      onBlur={field.onBlur}
                    />
                  </Field>
                )}
              />
              <Controller
                control={form.control}
                name="phone"
                render={({ field }) => (
                  <Field label="Telefon:">
                    <DigitsInput
                      type="tel"
                      length={10}
                      name={field.name}
                      value={field.value}
                      onValueChange={field.onChange}
                      onBlur={field.onBlur}
                    />
                  </Field>
                )}
              />
            </>
          );
        }}
      </FormDialog>
    </div>
  );
}
