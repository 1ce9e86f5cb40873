/** Cache keys of the staff module; the staff lookup of other pages reads the same list. */
export const employeeKeys = {
  all: ['employees'] as const,
  list: (companyId: unknown) => ['employees', 'list', companyId] as const,
  jobs: (companyId: unknown) => ['employees', 'jobs', companyId] as const,
  majors: (companyId: unknown) => ['employees', 'majors', companyId] as const,
};
