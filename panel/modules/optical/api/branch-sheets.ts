import type { ReportRecord } from './reports';

interface BranchStudent {
  id: number | string;
  name_lastname?: string | null;
  class_branch?: number | string | null;
  classes_branch?: { name?: string | null } | null;
}

/**
 * The sheets of an exam whose matched student sits in the same branch as `own`, in the order of the
 * students' names (as a class list reads), with the branch's name.
 */
export function branchSheets(
  sheets: readonly ReportRecord[],
  students: readonly BranchStudent[],
  own: BranchStudent,
): { sheets: ReportRecord[]; branchName: string } {
  const branch = own.class_branch;
  const inBranch = new Map<number, BranchStudent>();
  for (const student of students)
    if (branch !== null && branch !== undefined && String(student.class_branch) === String(branch))
      inBranch.set(Number(student.id), student);
  const chosen = sheets.filter(
    (sheet) => sheet.registration?.source !== 'exam_record' && inBranch.has(Number(sheet.registration?.id)),
  );
  const name = (sheet: ReportRecord) => sheet.registration?.name_lastname ?? '';
  chosen.sort((a, b) => name(a).localeCompare(name(b), 'tr'));
  return { sheets: chosen, branchName: own.classes_branch?.name ?? '' };
}
