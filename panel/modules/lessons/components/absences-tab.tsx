import { useState } from 'react';
import { BranchPicker } from '@shell/class-choice';
import { formatDate } from '@shell/format';
import { column, DataTable } from '@shell/table';
import { Button, Field, Input, Tooltip, DateField } from '@shell/ui';
import { absenceFilterSchema, type AbsenceFilter } from '../api/absence-filter';
import { useAbsences, type AbsencesRequest } from '../api/attendance';
import type { AbsenceRow } from '../api/attendance-types';

const columns = [
  column.number<AbsenceRow>('registration_id', 'Öğrenci No', { align: 'start' }),
  column.text<AbsenceRow>('name', 'Adı Soyadı', { value: (row) => row.registration_info?.name_lastname }),
  column.text<AbsenceRow>('class', 'Sınıfı', { value: (row) => row.classes_info?.name }),
  column.text<AbsenceRow>('branch', 'Şube', { value: (row) => row.branch_info?.name }),
  column.number<AbsenceRow>('record_count', 'Devamsızlık Sayısı', { align: 'start' }),
  column.custom<AbsenceRow>('days', 'Devamsızlık Günleri', {
    render: (row) => {
      const days = (row.examination_dates ?? []).map((day) => formatDate(day));
      return (
        <Tooltip content={<span className="whitespace-pre-line">{days.join('\n')}</span>}>
          <button
            type="button"
            aria-label="Devamsızlık günleri"
            title={days.join('\n')}
            className="underline"
          >
            {days.length} gün
          </button>
        </Tooltip>
      );
    },
  }),
];

type Errors = Partial<Record<keyof AbsenceFilter, string>>;

/** Students by number of absences over a period. */
export function AbsencesTab() {
  const [draft, setDraft] = useState<AbsenceFilter>({ classes_branch: '', start: '', end: '', min: '1' });
  const [errors, setErrors] = useState<Errors>({});
  const [request, setRequest] = useState<AbsencesRequest | null>(null);
  const query = useAbsences(request);
  const set = <K extends keyof AbsenceFilter>(key: K, value: AbsenceFilter[K]) =>
    setDraft((current) => ({ ...current, [key]: value }));

  return (
    <div className="flex flex-col gap-4">
      <form
        className="flex flex-wrap items-end gap-3"
        onSubmit={(event) => {
          event.preventDefault();
          const result = absenceFilterSchema.safeParse(draft);
          if (!result.success) {
            const found: Errors = {};
            for (const issue of result.error.issues) {
              const key = issue.path[0] as keyof AbsenceFilter;
              found[key] ??= issue.message;
            }
            setErrors(found);
            return;
          }
          setErrors({});
          setRequest({
            branch: draft.classes_branch,
            start: draft.start,
            end: draft.end,
            min: Number(draft.min),
          });
        }}
      >
        <Field label="Şube:" className="min-w-64">
          <BranchPicker
            withClassName
            withDash
            value={draft.classes_branch}
            onValueChange={(v) => set('classes_branch', v)}
          />
        </Field>
        <Field label="Yoklama Başlangıç Tarihi:" error={errors.start}>
          <DateField value={draft.start} onValueChange={(value) => set('start', value)} />
        </Field>
        <Field label="Yoklama Bitiş Tarihi:" error={errors.end}>
          <DateField value={draft.end} onValueChange={(value) => set('end', value)} />
        </Field>
        <Field label="Minimum Devamsızlık Sayısı:" error={errors.min}>
          <Input type="number" min={1} value={draft.min} onChange={(e) => set('min', e.target.value)} />
        </Field>
        <Button type="submit">Filtrele</Button>
      </form>
      {request ? (
        <DataTable<AbsenceRow>
          label="Devamsızlıklar"
          noun="öğrenci"
          columns={columns}
          data={query.data}
          pageSizes={false}
          isLoading={query.isLoading}
          isFetching={query.isFetching}
          error={query.error}
          onRetry={() => void query.refetch()}
          rowId={(row) => String(row.registration_id)}
        />
      ) : null}
    </div>
  );
}
