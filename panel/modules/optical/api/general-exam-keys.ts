/** Cache keys of the general (written) exams; creating, updating or deleting one marks them all stale. */
export const generalExamKeys = {
  all: ['general-exams'] as const,
  evaluation: (companyId: unknown, examId: unknown) =>
    ['general-exams', 'evaluation', companyId, examId] as const,
};
