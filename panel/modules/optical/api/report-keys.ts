/** Cache keys of the optical reports; a match marks every result list stale. */
export const reportKeys = {
  all: ['optical-reports'] as const,
  resultLists: ['optical-results'] as const,
  detail: (companyId: unknown, resultId: unknown) =>
    ['optical-reports', 'detail', companyId, resultId] as const,
  student: (companyId: unknown, registrationId: unknown) =>
    ['optical-reports', 'student', companyId, registrationId] as const,
  essays: (companyId: unknown, search: string) => ['optical-reports', 'essays', companyId, search] as const,
  sheets: (companyId: unknown, examId: unknown) => ['optical-results', 'sheets', companyId, examId] as const,
  examRecords: (companyId: unknown) => ['optical-reports', 'exam-records', companyId] as const,
};
