import { useQuery } from '@tanstack/react-query';
import { Controller } from 'react-hook-form';
import { useNavigate } from 'react-router';
import { z } from 'zod';
import { apiClient } from '@shell/api';
import { FormDialog } from '@shell/dialogs';
import { useCompanyScope } from '@shell/session';
import { Field } from '@shell/ui';
import { post } from '../api/registration-detail-query';
import type { LookupRow } from '../api/lookups-query';
import { LookupSelect } from './lookup-select';

interface Values {
  branch_id: number | '';
  class: number | '';
  branch: number | '';
  period: number | '';
}
const required = (message: string) => z.union([z.number(), z.literal('')]).refine((v) => v !== '', message);
const schema: z.ZodType<Values> = z.object({
  branch_id: required('Kurum Şubesi zorunludur.'),
  class: required('Sınıf zorunludur.'),
  branch: required('Şube zorunludur.'),
  period: required('Dönem zorunludur.'),
});

function useBranchList(path: string, branch: number | '') {
  return useQuery({
    queryKey: ['applications', 'branch-lookup', path, branch],
    queryFn: async ({ signal }) => {
      const response = await apiClient.get<unknown>(path, {
        params: { branch_id: branch, company_id: branch },
        signal,
      });
      return (Array.isArray(response.data) ? response.data : []) as LookupRow[];
    },
    enabled: branch !== '',
    staleTime: 300_000,
  });
}

/** Moves the student to another branch of the institution, with that branch's class, section and period. */
export function ChangeBranchDialog({
  studentId,
  open,
  onOpenChange,
}: {
  studentId: number;
  open: boolean;
  onOpenChange: (open: boolean) => void;
}) {
  const { companyId } = useCompanyScope();
  const navigate = useNavigate();
  const branches = useQuery({
    queryKey: ['applications', 'branches', companyId],
    queryFn: async () =>
      ((await apiClient.get<unknown>('/branches/change/list', { params: { company_id: companyId } })).data ??
        []) as {
        id: number;
        company_name?: string;
      }[],
    enabled: open,
  });
  return (
    <FormDialog<Values>
      open={open}
      onOpenChange={onOpenChange}
      title="Şube Değiştir"
      submitLabel="Güncelle"
      schema={schema}
      defaultValues={{ branch_id: '', class: '', branch: '', period: '' }}
      successMessage="Öğrenci şubesi başarıyla güncellendi"
      onSubmit={async (values) => {
        await post('/branches/change/update', { student_id: studentId, ...values, company_id: companyId });
        void navigate('/applications/registration', { replace: true });
      }}
    >
      {(form) => <BranchFields form={form} branches={branches.data ?? []} />}
    </FormDialog>
  );
}

function BranchFields({
  form,
  branches,
}: {
  form: Parameters<Parameters<typeof FormDialog<Values>>[0]['children']>[0];
  branches: { id: number; company_name?: string }[];
}) {
  const chosen = form.watch('branch_id');
  const classes = useBranchList('/branches/class/list', chosen);
  const sections = useBranchList('/branches/branch/list', chosen);
  const periods = useBranchList('/branches/period/list', chosen);
  const classId = form.watch('class');
  const errors = form.formState.errors;
  const waiting = chosen === '' || classes.isFetching || sections.isFetching || periods.isFetching;
  const options = (rows: LookupRow[] | undefined, suffix = false) =>
    (rows ?? []).map((row) => ({
      value: row.id,
      label: `${row.name ?? ''}${suffix && row.is_active === true ? ' - (Aktif)' : ''}`,
    }));
  const picker = (
    name: keyof Values,
    label: string,
    placeholder: string,
    empty: string,
    rows: { value: number; label: string }[],
    disabled: boolean,
  ) => (
    <Controller
      control={form.control}
      name={name}
      render={({ field }) => (
        <Field label={label} required error={errors[name]?.message}>
          <LookupSelect
            name={field.name}
            placeholder={placeholder}
            emptyText={empty}
            options={rows}
            disabled={disabled}
            value={field.value}
            onValueChange={(value) => {
              field.onChange(value);
              if (name === 'branch_id') {
                form.setValue('class', '');
                form.setValue('branch', '');
                form.setValue('period', '');
              }
            }}
            onBlur={field.onBlur}
          />
        </Field>
      )}
    />
  );
  return (
    <>
      {picker(
        'branch_id',
        'Kurumun Şubeleri:',
        'Şube seçin',
        'Şube bulunamadı',
        branches.map((b) => ({ value: b.id, label: b.company_name ?? '' })),
        false,
      )}
      {picker('class', 'Sınıfı:', 'Sınıf seçin', 'Sınıf bulunamadı', options(classes.data), waiting)}
      {picker(
        'branch',
        'Şubesi:',
        'Şube seçin',
        'Şube bulunamadı',
        options((sections.data ?? []).filter((row) => classId === '' || Number(row.classes_id) === classId)),
        waiting,
      )}
      {picker('period', 'Dönemi:', 'Dönem seçin', 'Dönem bulunamadı', options(periods.data, true), waiting)}
    </>
  );
}
