const detail = (companyId: unknown, studentId: unknown) =>
  ['applications', 'registrations', 'detail', companyId, studentId] as const;

/** Cache keys of the applications module; every query and invalidation takes them from here. */
export const applicationKeys = {
  all: ['applications'] as const,
  registrations: () => ['applications', 'registrations'] as const,
  registrationList: (state: string) => ['applications', 'registrations', state] as const,
  /** Everything shown on one registration's detail page; a change to the student refreshes it all. */
  detail,
  detailRecord: (companyId: unknown, studentId: unknown) =>
    [...detail(companyId, studentId), 'record'] as const,
  debt: (companyId: unknown, studentId: unknown) => [...detail(companyId, studentId), 'debt'] as const,
  /** A list the student owns (notes, files, payments, participation days). */
  studentList: (companyId: unknown, studentId: unknown, name: string, extra: object = {}) =>
    [...detail(companyId, studentId), name, extra] as const,
  packages: (companyId: unknown, studentId: unknown, paging: object) =>
    [...detail(companyId, studentId), 'packages', paging] as const,
  // Kept apart from the detail, so that a change on the page does not scan the portal again.
  invoices: (companyId: unknown, studentId: unknown) =>
    ['applications', 'invoices', companyId, studentId] as const,
  examAnalysis: (companyId: unknown, studentId: unknown) =>
    ['applications', 'exam-analysis', companyId, studentId] as const,
  branchChoices: (companyId: unknown) => ['applications', 'branches', companyId] as const,
  branchLookup: (path: string, branch: unknown) => ['applications', 'branch-lookup', path, branch] as const,
  lookup: (name: string, companyId: unknown) => ['applications', 'lookup', name, companyId] as const,
  students: (companyId: unknown) => ['applications', 'lookup', 'students', companyId] as const,
};
