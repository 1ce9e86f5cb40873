/** Cache keys of the homework module; the lesson catalogue marks `lessons` stale. */
export const homeworkKeys = {
  all: ['homeworks'] as const,
  lessons: (companyId: unknown) => ['homeworks', 'lessons', companyId] as const,
  lists: () => ['homeworks', 'list'] as const,
  detail: (companyId: unknown, id: unknown) => ['homeworks', 'detail', companyId, id] as const,
  grading: (companyId: unknown, id: unknown, route: unknown) =>
    ['homeworks', 'grading', companyId, id, route] as const,
};
