import { useQuery } from '@tanstack/react-query';
import { Controller } from 'react-hook-form';
import { z } from 'zod';
import { FilterItem } from '@shell/filters';
import { DigitsInput, IdentityNumberInput } from '@shell/inputs';
import { ListPage } from '@shell/list-page';
import { useListParams } from '@shell/lists';
import { useCompanyScope } from '@shell/session';
import { column } from '@shell/table';
import { Field, Input } from '@shell/ui';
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

const columns = [
  column.text<ExamRecord>('name_lastname', 'Adı Soyadı'),
  column.text<ExamRecord>('identity', 'T.C. Kimlik'),
  column.phone<ExamRecord>('phone', 'Telefon'),
  column.date<ExamRecord>('created_at', 'Kayıt Tarihi', { format: 'dateLong' }),
];

/** Exam candidates: list, create, update and delete. */
export default function ExamRecordsPage() {
  const { companyId } = useCompanyScope();
  const list = useListParams({ defaults: { page: 1, limit: 10, name: '' } });
  const query = useQuery(
    examListOptions<ExamRecord>('records', '/exam/records/list', companyId, list.applied),
  );
  const create = useExamChange<Values>('/exam/records/create', '*', (values, company) => ({
    ...values,
    phone: values.phone.slice(0, 10),
    company_id: company,
  }));
  // Identity and phone go back as stored unless the user changed them.
  const update = useExamChange<{ values: Values; row: ExamRecord; changed: ReadonlySet<string> }>(
    '/exam/records/update',
    '*',
    ({ values, row, changed }, company) => ({
      id: row.id,
      name_lastname: values.name_lastname,
      phone: changed.has('phone') ? values.phone.slice(0, 10) : row.phone,
      identity: changed.has('identity') ? values.identity : row.identity,
      company_id: company,
    }),
  );
  const remove = useExamChange<ExamRecord>('/exam/records/delete', '*', (row, company) => ({
    id: row.id,
    company_id: company,
  }));

  return (
    <ListPage<ExamRecord, Values>
      title="Sınav Başvuruları"
      tableLabel="Sınav Kayıtları"
      noun="başvuru"
      columns={columns}
      list={list}
      query={query}
      excel={{ workbook: examRecordsWorkbook }}
      filters={
        <FilterItem label="Adı Soyadı:" htmlFor="exam-record-name">
          <Input
            id="exam-record-name"
            value={list.draft.name}
            onChange={(e) => list.set('name', e.target.value)}
          />
        </FilterItem>
      }
      form={{
        schema,
        empty: { name_lastname: '', identity: '', phone: '' },
        fromRow: (row) => ({
          name_lastname: row.name_lastname ?? '',
          identity: row.identity ?? '',
          phone: row.phone ?? '',
        }),
        title: { create: 'Sınav Kaydı Oluştur', edit: 'Sınav Kaydı Güncelle' },
        success: { create: 'Sınav kaydı başarıyla oluşturuldu.', edit: 'Sınav kaydı başarıyla güncellendi.' },
        fields: (form) => {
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
        },
      }}
      create={{ label: 'Kayıt Oluştur', submitLabel: 'Ekle', run: (values) => create.mutateAsync(values) }}
      edit={{ run: (values, row, { changed }) => update.mutateAsync({ values, row, changed }) }}
      remove={{
        permission: 'ROLE_APPLICATIONS_EXAM_DELETE',
        title: 'Sınav Kaydı Sil',
        message: (row) => (
          <>
            <strong>{row.name_lastname}</strong> kişisinin sınav kaydını silmek istediğine emin misin?
          </>
        ),
        success: 'Sınav kaydı başarıyla silindi.',
        run: (row) => remove.mutateAsync(row),
      }}
    />
  );
}
