/** Cache keys of the applications module; every query and invalidation takes them from here. */
export const applicationKeys = {
  all: ['applications'] as const,
  registrations: () => ['applications', 'registrations'] as const,
  registrationList: (state: string) => ['applications', 'registrations', state] as const,
  detail: (companyId: unknown, studentId: unknown) =>
    ['applications', 'registrations', 'detail', companyId, studentId] as const,
  lookup: (name: string, companyId: unknown) => ['applications', 'lookup', name, companyId] as const,
  students: (companyId: unknown) => ['applications', 'lookup', 'students', companyId] as const,
};
