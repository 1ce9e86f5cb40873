/** Cache keys of the lessons module; every query and invalidation takes them from here. */
export const lessonKeys = {
  all: ['lessons'] as const,
  lessons: (companyId: unknown) => ['lessons', 'catalogue', companyId] as const,
  lessonsAll: () => ['lessons', 'catalogue'] as const,
  attendance: () => ['lessons', 'attendance'] as const,
  rollCall: (companyId: unknown, branch: unknown, date: unknown) =>
    ['lessons', 'attendance', 'roll-call', companyId, branch, date] as const,
  pastRollCalls: (companyId: unknown, params: unknown) =>
    ['lessons', 'attendance', 'past', companyId, params] as const,
  absences: (companyId: unknown, params: unknown) =>
    ['lessons', 'attendance', 'absences', companyId, params] as const,
  timetable: (companyId: unknown) => ['lessons', 'timetable', companyId] as const,
  timetablePeople: (companyId: unknown) => ['lessons', 'timetable', 'people', companyId] as const,
};

/** The homework module's lesson lookup, marked stale when the lesson catalogue changes. */
export const HOMEWORK_LESSONS_KEY = ['homeworks', 'lessons'] as const;
/** The timetable lists, marked stale when classes or branches change. */
export const TIMETABLE_KEY = ['lessons', 'timetable'] as const;
