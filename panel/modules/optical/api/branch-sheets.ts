import type { ReportRecord } from './reports';

/**
 * The sheets of an exam whose matched student sits in the same branch as the student of `own`, in the
 * order of the students' names (as a class list reads), with the branch's name.
 */
export function branchSheets(
  sheets: readonly ReportRecord[],
  own: ReportRecord,
): { sheets: ReportRecord[]; branchName: string } {
  const branch = own.registration?.branch;
  if (!branch || branch.id === undefined) return { sheets: [], branchName: '' };
  const chosen = sheets.filter(
    (sheet) => sheet.registration?.source !== 'exam_record' && sheet.registration?.branch?.id === branch.id,
  );
  const name = (sheet: ReportRecord) => sheet.registration?.name_lastname ?? '';
  chosen.sort((a, b) => name(a).localeCompare(name(b), 'tr'));
  return { sheets: chosen, branchName: branch.name ?? '' };
}
