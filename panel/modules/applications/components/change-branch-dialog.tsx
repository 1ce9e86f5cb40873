import { useQuery } from '@tanstack/react-query';
import { Controller, type UseFormReturn } from 'react-hook-form';
import { useNavigate } from 'react-router';
import { FormDialog } from '@shell/dialogs';
import { useCompanyScope } from '@shell/session';
import { Field } from '@shell/ui';
import {
  branchChangeSchema,
  branchChoicesOptions,
  branchLookupOptions,
  useBranchChange,
  type BranchChangeValues as Values,
  type BranchChoice,
} from '../api/branch-change-calls';
import type { LookupRow } from '../api/lookups-query';
import { LookupSelect } from '@shell/class-choice';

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
  const branches = useQuery({ ...branchChoicesOptions(companyId), enabled: open });
  const change = useBranchChange(studentId);
  return (
    <FormDialog<Values>
      open={open}
      onOpenChange={onOpenChange}
      title="Şube Değiştir"
      submitLabel="Güncelle"
      schema={branchChangeSchema}
      defaultValues={{ branch_id: '', class: '', branch: '', period: '' }}
      successMessage="Öğrenci şubesi başarıyla güncellendi"
      onSubmit={async (values) => {
        await change.mutateAsync(values);
        void navigate('/applications/registration', { replace: true });
      }}
    >
      {(form) => <BranchFields form={form} branches={branches.data ?? []} />}
    </FormDialog>
  );
}

function BranchFields({ form, branches }: { form: UseFormReturn<Values>; branches: BranchChoice[] }) {
  const chosen = form.watch('branch_id');
  const classes = useQuery(branchLookupOptions('classes', chosen));
  const sections = useQuery(branchLookupOptions('sections', chosen));
  const periods = useQuery(branchLookupOptions('periods', chosen));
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
