import type { Id } from '@shell/session';

/** Cache keys of the optical exams; every query and invalidation takes them from here. */
export const examKeys = {
  all: (companyId: Id) => ['omr', companyId, 'exams'] as const,
  list: (companyId: Id, params: object) => ['omr', companyId, 'exams', 'list', params] as const,
  results: (companyId: Id) => ['omr', companyId, 'exams', 'results'] as const,
  resultList: (companyId: Id, examId: number, name: string) =>
    ['omr', companyId, 'exams', 'results', examId, name] as const,
  answerKey: (companyId: Id, examId: number) => ['omr', companyId, 'exams', 'answer-key', examId] as const,
  gains: (companyId: Id) => ['omr', companyId, 'gains'] as const,
  answerKeys: (companyId: Id) => ['omr', companyId, 'answer-keys'] as const,
  examRecords: (companyId: Id) => ['omr', companyId, 'exam-records'] as const,
};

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
