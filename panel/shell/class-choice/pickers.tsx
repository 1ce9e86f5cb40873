import { forwardRef, useMemo } from 'react';
import { branchOptions } from './branch-options';
import { LookupSelect, type LookupSelectProps } from './lookup-select';
import { useClassLookup, type LookupRow } from './lookups';

type PickerProps = Omit<LookupSelectProps, 'options' | 'placeholder' | 'emptyText'> & {
  placeholder?: string;
};

const named = (rows: readonly LookupRow[]) => rows.map((row) => ({ value: row.id, label: row.name ?? '' }));

export const ClassPicker = forwardRef<HTMLSelectElement, PickerProps>(function ClassPicker(props, ref) {
  const { rows, isLoading } = useClassLookup('classes');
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
  /** With `filterByClass`, lists only the branches of this class (none while it is empty). */
  classId?: number | '' | undefined;
  filterByClass?: boolean;
  /** Labels each branch with its class name. */
  withClassName?: boolean;
}

/**
 * The one branch choice of the panel. Pair it with `branchAfterClassChange` where a class choice stands
 * beside it, so a branch of another class never stays chosen.
 */
export const BranchPicker = forwardRef<HTMLSelectElement, BranchPickerProps>(function BranchPicker(
  { classId, filterByClass, withClassName, ...props },
  ref,
) {
  const branches = useClassLookup('classBranches');
  const classes = useClassLookup('classes', withClassName === true);
  const options = useMemo(
    () =>
      branchOptions({
        branches: branches.rows,
        classes: classes.rows,
        classId,
        filterByClass,
        withClassName,
      }),
    [branches.rows, classes.rows, classId, filterByClass, withClassName],
  );
  return (
    <LookupSelect
      ref={ref}
      placeholder="Şube seçin"
      emptyText="Şube bulunamadı"
      loading={branches.isLoading}
      {...props}
      options={options}
    />
  );
});

export const PeriodPicker = forwardRef<HTMLSelectElement, PickerProps & { activeSuffix?: string }>(
  function PeriodPicker({ activeSuffix, ...props }, ref) {
    const { rows, isLoading } = useClassLookup('periods');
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
