import { forwardRef, useMemo } from 'react';
import { useLookup, type LookupRow } from '../api/lookups-query';
import { LookupSelect, type LookupSelectProps } from './lookup-select';

type PickerProps = Omit<LookupSelectProps, 'options' | 'placeholder' | 'emptyText'> & {
  placeholder?: string;
};

const named = (rows: readonly LookupRow[]) => rows.map((row) => ({ value: row.id, label: row.name ?? '' }));

/** The class branches of one class; none while no class is chosen. */
export function branchesOfClass(rows: readonly LookupRow[], classId: number | '' | undefined): LookupRow[] {
  if (classId === '' || classId === undefined) return [];
  return rows.filter((row) => Number(row.classes_id) === Number(classId));
}

export const ClassPicker = forwardRef<HTMLSelectElement, PickerProps>(function ClassPicker(props, ref) {
  const { rows, isLoading } = useLookup('classes');
  return (
    <LookupSelect
      ref={ref}
      placeholder="Sınıf seçin"
      emptyText="Sınıf bulunamadı"
      loading={isLoading}
      {...props}
      options={named(rows)}
    />
  );
});

export interface BranchPickerProps extends PickerProps {
  /** Lists only the branches of this class; absent lists every class branch. */
  classId?: number | '' | undefined;
  filterByClass?: boolean;
}

export const BranchPicker = forwardRef<HTMLSelectElement, BranchPickerProps>(function BranchPicker(
  { classId, filterByClass, ...props },
  ref,
) {
  const { rows, isLoading } = useLookup('classBranches');
  const options = useMemo(
    () => named(filterByClass ? branchesOfClass(rows, classId) : rows),
    [rows, classId, filterByClass],
  );
  return (
    <LookupSelect
      ref={ref}
      placeholder="Şube seçin"
      emptyText="Şube bulunamadı"
      loading={isLoading}
      {...props}
      options={options}
    />
  );
});

export const PeriodPicker = forwardRef<HTMLSelectElement, PickerProps & { activeSuffix?: string }>(
  function PeriodPicker({ activeSuffix, ...props }, ref) {
    const { rows, isLoading } = useLookup('periods');
    const options = rows.map((row) => ({
      value: row.id,
      label: `${row.name ?? ''}${activeSuffix && row.is_active === true ? activeSuffix : ''}`,
    }));
    return (
      <LookupSelect
        ref={ref}
        placeholder="Dönem seçin"
        emptyText="Dönem bulunamadı"
        loading={isLoading}
        {...props}
        options={options}
      />
    );
  },
);
