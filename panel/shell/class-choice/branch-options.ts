import type { LookupRow } from './lookups';
import type { SelectOption } from './lookup-select';

/** The class branches of one class; none while no class is chosen. */
export function branchesOfClass(rows: readonly LookupRow[], classId: number | '' | undefined): LookupRow[] {
  if (classId === '' || classId === undefined) return [];
  return rows.filter((row) => Number(row.classes_id) === Number(classId));
}

export interface BranchOptionsInput {
  branches: readonly LookupRow[];
  classes: readonly LookupRow[];
  /** Only the branches of this class (none while it is empty) when `filterByClass` is set. */
  classId?: number | '' | undefined;
  filterByClass?: boolean;
  /** Labels each branch with its class name: "9. Sınıf - 9-A". */
  withClassName?: boolean;
}

function className(branch: LookupRow, classes: readonly LookupRow[]): string {
  if (branch.class?.name) return branch.class.name;
  return classes.find((row) => Number(row.id) === Number(branch.classes_id))?.name ?? '';
}

/** The options of the branch choice, in the order the service lists the branches. */
export function branchOptions({
  branches,
  classes,
  classId,
  filterByClass,
  withClassName,
}: BranchOptionsInput): SelectOption[] {
  const rows = filterByClass ? branchesOfClass(branches, classId) : branches;
  return rows.map((branch) => {
    const cls = withClassName ? className(branch, classes) : '';
    return { value: branch.id, label: cls ? `${cls} - ${branch.name ?? ''}` : (branch.name ?? '') };
  });
}

/**
 * The branch to keep when the class changes: the chosen branch when it is one of the new class's branches,
 * else none.
 */
export function branchAfterClassChange(
  branches: readonly LookupRow[],
  classId: number | '' | undefined,
  branchId: number | '' | undefined,
): number | '' {
  if (branchId === '' || branchId === undefined) return '';
  return branchesOfClass(branches, classId).some((row) => Number(row.id) === Number(branchId))
    ? branchId
    : '';
}
