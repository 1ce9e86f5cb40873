import { Controller } from 'react-hook-form';
import { useNavigate } from 'react-router';
import { LookupSelect } from '@shell/class-choice';
import { IdentityNumberInput } from '@shell/inputs';
import { ListPage } from '@shell/list-page';
import { column } from '@shell/table';
import { Field, Input, Switch } from '@shell/ui';
import {
  useEmployeeCreate,
  useEmployeeDeactivate,
  useEmployeeUpdate,
  useEmployees,
  useJobs,
  useMajors,
  type EmployeeValues,
} from '../api/employees';
import { employeeSchema } from '../api/employee-schema';
import type { Employee } from '../api/types';

const columns = [
  column.text<Employee>('unique_id', 'Personel No', { width: 120, optional: 'hidden' }),
  column.text<Employee>('name_lastname', 'Adı Soyadı', {
    value: (row) => row.name_lastname ?? `${row.name ?? ''} ${row.surname ?? ''}`.trim(),
  }),
  column.text<Employee>('identity', 'T.C Kimlik Numarası', { width: 150 }),
  column.phone<Employee>('phone', 'Telefon'),
  column.text<Employee>('job_name', 'Görevi', { width: 140 }),
  column.text<Employee>('major_name', 'Branşı', { width: 160, empty: '-' }),
  column.badge<Employee>('is_active', 'Durum', {
    width: 100,
    badge: (row) =>
      row.is_active === false ? { tone: 'danger', text: 'Pasif' } : { tone: 'success', text: 'Aktif' },
  }),
];

const empty: EmployeeValues = {
  name: '',
  surname: '',
  identity: '',
  phone: '',
  email: '',
  job_id: '',
  major_id: '',
  is_active: true,
};

/** The staff: teachers (duty "Öğretmen") are the ones the timetable offers for lessons. */
export default function EmployeesPage() {
  const navigate = useNavigate();
  const query = useEmployees();
  const jobs = useJobs();
  const majors = useMajors();
  const create = useEmployeeCreate();
  const update = useEmployeeUpdate();
  const deactivate = useEmployeeDeactivate();
  const jobOptions = (jobs.data ?? []).map((row) => ({ value: row.id, label: row.name ?? '' }));
  const majorOptions = (majors.data ?? []).map((row) => ({ value: row.id, label: row.name ?? '' }));
  return (
    <ListPage<Employee, EmployeeValues>
      title="Personel Yönetimi"
      noun="personel"
      columns={columns}
      query={query}
      table={{ columnsKey: 'employees', layout: { foldColumns: true } }}
      form={{
        schema: employeeSchema,
        empty,
        fromRow: (row) => ({
          name: row.name ?? '',
          surname: row.surname ?? '',
          identity: row.identity ?? '',
          phone: row.phone ?? '',
          email: row.email ?? '',
          job_id: row.job_id ?? '',
          major_id: row.major_id ?? '',
          is_active: row.is_active !== false,
        }),
        title: { create: 'Personel Oluştur', edit: 'Personel Düzenle' },
        success: { create: 'Personel başarıyla oluşturuldu.', edit: 'Personel başarıyla güncellendi.' },
        size: 'lg',
        fields: (form, row) => {
          const errors = form.formState.errors;
          return (
            <div className="grid gap-3 sm:grid-cols-2">
              <Field label="Adı" required error={errors.name?.message}>
                <Input autoComplete="off" {...form.register('name')} />
              </Field>
              <Field label="Soyadı" required error={errors.surname?.message}>
                <Input autoComplete="off" {...form.register('surname')} />
              </Field>
              <Controller
                control={form.control}
                name="identity"
                render={({ field }) => (
                  <Field label="T.C Kimlik Numarası" required error={errors.identity?.message}>
                    <IdentityNumberInput
                      ref={field.ref}
                      name={field.name}
                      value={field.value}
                      onBlur={field.onBlur}
                      onValueChange={field.onChange}
                    />
                  </Field>
                )}
              />
              <Field label="Telefon" required error={errors.phone?.message}>
                <Input type="tel" inputMode="tel" placeholder="5XX XXX XX XX" {...form.register('phone')} />
              </Field>
              <Field label="E-posta" error={errors.email?.message}>
                <Input type="email" {...form.register('email')} />
              </Field>
              <Controller
                control={form.control}
                name="job_id"
                render={({ field }) => (
                  <Field label="Görevi" required error={errors.job_id?.message}>
                    <LookupSelect
                      ref={field.ref}
                      name={field.name}
                      placeholder="Görev seçin"
                      emptyText="Görev bulunamadı"
                      options={jobOptions}
                      value={field.value}
                      onBlur={field.onBlur}
                      onValueChange={field.onChange}
                    />
                  </Field>
                )}
              />
              <Controller
                control={form.control}
                name="major_id"
                render={({ field }) => (
                  <Field label="Branşı" error={errors.major_id?.message}>
                    <LookupSelect
                      ref={field.ref}
                      name={field.name}
                      withDash
                      placeholder="Branş seçin"
                      emptyText="Branş bulunamadı"
                      options={majorOptions}
                      value={field.value}
                      onBlur={field.onBlur}
                      onValueChange={field.onChange}
                    />
                  </Field>
                )}
              />
              {row ? (
                <Controller
                  control={form.control}
                  name="is_active"
                  render={({ field }) => (
                    <Switch checked={field.value} onCheckedChange={field.onChange} label="Aktif" />
                  )}
                />
              ) : null}
            </div>
          );
        },
      }}
      create={{
        label: 'Personel Oluştur',
        submitLabel: 'Oluştur',
        permission: 'ROLE_EMPLOYEES_CREATE',
        run: (values) => create.mutateAsync(values),
      }}
      edit={{
        label: 'Düzenle',
        submitLabel: 'Güncelle',
        permission: 'ROLE_EMPLOYEES_EDIT',
        run: (values, row) => update.mutateAsync({ row, values }),
      }}
      rowActions={[
        {
          key: 'detail',
          label: 'Detay',
          onSelect: (row) => void navigate(`/employees/lists/detail/${row.id}`),
        },
      ]}
      remove={{
        label: 'Pasif Yap',
        permission: 'ROLE_EMPLOYEES_DELETE',
        hidden: (row) => row.is_active === false,
        title: 'Personeli Pasif Yap',
        message: (row) => (
          <>
            <strong>{row.name_lastname}</strong> adlı personeli pasif yapmak istediğinize emin misiniz? Pasif
            personel ders programında öğretmen olarak önerilmez.
          </>
        ),
        success: 'Personel pasif yapıldı.',
        run: (row) => deactivate.mutateAsync(row),
      }}
    />
  );
}
