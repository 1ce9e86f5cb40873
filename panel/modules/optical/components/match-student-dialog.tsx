import { useMemo } from 'react';
import { Controller } from 'react-hook-form';
import { z } from 'zod';
import { ApiError, toast } from '@shell/api';
import { FormDialog, useConfirm } from '@shell/dialogs';
import { Field } from '@shell/ui';
import { StudentCombobox, useStudentLookup, type StudentOption } from '@modules/applications';
import { useExamRecordOptions, useMatchStudent } from '../api/reports';

const schema = z.object({ student: z.string().min(1, 'Lütfen öğrenci seçin.') });
type Values = z.infer<typeof schema>;

const formatPhone = (phone: string) => {
  const digits = phone.replace(/\D/g, '');
  return digits.length === 10
    ? `(${digits.slice(0, 3)}) ${digits.slice(3, 6)} ${digits.slice(6, 8)} ${digits.slice(8)}`
    : phone;
};

interface MatchStudentDialogProps {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  resultId: number;
}

/** Matching a read sheet by hand to a registered student or an exam-application record. */
export function MatchStudentDialog({ open, onOpenChange, resultId }: MatchStudentDialogProps) {
  const confirm = useConfirm();
  const students = useStudentLookup();
  const records = useExamRecordOptions(open);
  const match = useMatchStudent();
  const options = useMemo<StudentOption[]>(() => {
    const registered = students.options.map((option) => {
      const period = option.record.period?.name;
      const name = option.record.name_lastname ?? '';
      return {
        ...option,
        value: `registration:${option.record.id}`,
        label: period ? `${name} - ${period}` : name,
      };
    });
    const applications = (records.data ?? []).map((record) => {
      const name = record.name_lastname ?? '';
      const label = record.identity
        ? `${name} - TC: ${record.identity}`
        : record.phone
          ? `${name} - Tel: ${formatPhone(record.phone)} ${record.phone.replace(/\D/g, '')}`
          : name;
      return { value: `exam_record:${record.id}`, label, record: record as never };
    });
    return [...registered, ...applications];
  }, [students.options, records.data]);

  return (
    <FormDialog<Values>
      open={open}
      onOpenChange={onOpenChange}
      title="Öğrenci Eşleştir"
      schema={schema}
      defaultValues={{ student: '' }}
      submitLabel="Eşleştir"
      successMessage="Sınav sonucu öğrenci ile eşleştirildi."
      onSubmit={async (values) => {
        const chosen = options.find((option) => option.value === values.student);
        const [source, id] = values.student.split(':');
        const agreed = await confirm({
          title: 'Öğrenci Eşleştir',
          message: (
            <>
              Sınav sonucu <strong>{chosen?.label ?? ''}</strong> ile eşleştirilecek.
              <br />
              Bu eşleştirme sonucu seçilen öğrencinin velisine açar.
              <br />
              Devam etmek istiyor musunuz?
            </>
          ),
          confirmLabel: 'Eşleştir',
        });
        if (!agreed) throw new ApiError({ isCanceled: true });
        try {
          return await match.mutateAsync({
            resultId,
            registrationId: Number(id),
            source: source === 'exam_record' ? 'exam_record' : 'registration',
          });
        } catch (error) {
          toast.error(error instanceof ApiError && error.message ? error.message : 'Eşleştirme yapılamadı.');
          throw new ApiError({ isCanceled: true });
        }
      }}
    >
      {(form) => (
        <Controller
          control={form.control}
          name="student"
          render={({ field }) => (
            <Field
              label="Öğrenci"
              required
              hint="Kayıtlı Öğrenciler ve Sınav Kayıtları"
              error={form.formState.errors.student?.message}
            >
              <StudentCombobox
                options={options}
                value={field.value}
                loading={students.isLoading}
                placeholder="Öğrenci seçin"
                onValueChange={(value) => field.onChange(String(value))}
              />
            </Field>
          )}
        />
      )}
    </FormDialog>
  );
}
