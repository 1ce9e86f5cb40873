import { queryOptions } from '@tanstack/react-query';
import { apiClient, normalizePage } from '@shell/api';
import type { StoredLesson } from '@shell/engine';

// The start page's figures: read often, changed elsewhere; a minute old is fresh enough, and every visit to
// the page reads them again.
const figureQuery = {
  staleTime: 60_000,
  refetchOnMount: 'always',
  retry: false,
  meta: { silent: true },
} as const;

export const dashboardKeys = {
  figure: (name: string, companyId: unknown, extra: object = {}) =>
    ['dashboard', name, companyId, extra] as const,
};

export interface NewPreRegistration {
  id: number;
  name_lastname?: string;
  created_at?: string;
  classes?: { name?: string } | null;
}

/** The pre-registrations waiting for a definite registration, newest first. */
export function preRegistrationsOptions(companyId: unknown) {
  return queryOptions({
    queryKey: dashboardKeys.figure('pre-registrations', companyId),
    queryFn: async ({ signal }) => {
      const body = (
        await apiClient.get<unknown>('/registration/pre/list', {
          params: { id: companyId, page: 1, limit: 5, sortBy: 'desc' },
          signal,
        })
      ).data;
      const page = normalizePage<NewPreRegistration>(body);
      return { total: page.totalResults, newest: page.results };
    },
    ...figureQuery,
  });
}

interface PaymentRow {
  price?: number | string | null;
}

/** Whole kuruş of a lira amount as the services send it (a number or a decimal text). */
export function kurus(value: unknown): number {
  const number = typeof value === 'number' ? value : typeof value === 'string' ? Number(value) : NaN;
  return Number.isFinite(number) ? Math.round(number * 100) : 0;
}

/** The collections recorded for one day: how many, and their sum in lira. */
export function collectionsOptions(companyId: unknown, day: string) {
  return queryOptions({
    queryKey: dashboardKeys.figure('collections', companyId, { day }),
    queryFn: async ({ signal }) => {
      const body = (
        await apiClient.get<unknown>('/payments/list', {
          params: { company_id: companyId, start_date: day, end_date: day, page: 1, limit: 5000 },
          signal,
        })
      ).data;
      const page = normalizePage<PaymentRow>(body);
      // Summed in kuruş so that many amounts add up without binary fractions.
      const total = page.results.reduce((sum, row) => sum + kurus(row.price), 0);
      return { count: page.totalResults, total: total / 100 };
    },
    ...figureQuery,
  });
}

export interface OverdueStudent {
  registration_id: number;
  name_lastname?: string;
  day_difference?: number;
}

/**
 * The students of the active period with instalments past due, as the overdue list counts them: how many,
 * the overdue sum over all of them, and the five longest overdue.
 */
export function overdueOptions(companyId: unknown) {
  return queryOptions({
    queryKey: dashboardKeys.figure('overdue', companyId),
    queryFn: async ({ signal }) => {
      const body = (
        await apiClient.get<{ stats?: { total_balance?: number | string } }>('/payments/debt/list', {
          params: {
            company_id: companyId,
            page: 1,
            limit: 5,
            is_active_period: true,
            sort_by: 'day_difference',
            sort_dir: 'desc',
          },
          signal,
        })
      ).data;
      const page = normalizePage<OverdueStudent>(body);
      return {
        count: page.totalResults,
        total: kurus(body?.stats?.total_balance) / 100,
        longest: page.results,
      };
    },
    ...figureQuery,
  });
}

export interface AbsentStudent {
  id?: number;
  name_lastname?: string;
}

/** The students marked absent in at least one lesson of the day. */
export function absencesOptions(companyId: unknown, day: string) {
  return queryOptions({
    queryKey: dashboardKeys.figure('absences', companyId, { day }),
    queryFn: async ({ signal }) => {
      const body = (
        await apiClient.post<unknown>(
          '/examination/absences',
          {
            classes_branch: '',
            examination_date: '',
            examination_date_start: day,
            examination_date_end: day,
            min_record_count: 1,
            company_id: companyId,
          },
          { signal },
        )
      ).data;
      return Array.isArray(body) ? (body as AbsentStudent[]) : [];
    },
    ...figureQuery,
  });
}

/** The stored weekly timetable, or null while there is none. */
export function storedTimetableOptions(companyId: unknown) {
  return queryOptions({
    queryKey: dashboardKeys.figure('timetable', companyId),
    queryFn: async ({ signal }) => {
      const body = (
        await apiClient.get<unknown>('/timetable/list-new', { params: { company_id: companyId }, signal })
      ).data;
      return body && typeof body === 'object' && !Array.isArray(body)
        ? (body as Record<string, unknown>)
        : null;
    },
    ...figureQuery,
  });
}

export interface SectionDay {
  branch: string;
  lessons: readonly StoredLesson[];
}

/** Today's lessons of every section added up: lesson hours, sections with lessons, and the first start. */
export function dayFigures(sections: readonly SectionDay[]) {
  let hours = 0;
  let busy = 0;
  let firstStart: number | null = null;
  for (const section of sections) {
    if (section.lessons.length === 0) continue;
    busy += 1;
    hours += section.lessons.length;
    for (const lesson of section.lessons)
      if (lesson.start !== null && (firstStart === null || lesson.start < firstStart))
        firstStart = lesson.start;
  }
  return { hours, sections: busy, firstStart };
}
