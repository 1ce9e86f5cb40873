import { queryOptions, useMutation, useQueryClient } from '@tanstack/react-query';
import { apiClient } from '@shell/api';
import { asRows, classLookupOptions } from '@shell/class-choice';
import type { TimetableDocument } from '@shell/engine';
import { lessonKeys, TIMETABLE_KEY } from '../../api/keys';

const FIVE_MINUTES = 300_000;

/** The stored timetable as loaded for editing: the document (or none yet) and its revision. */
export interface LoadedTimetable {
  document: TimetableDocument | null;
  revision?: string;
}

export const builderKeys = {
  stored: (companyId: unknown) => [...TIMETABLE_KEY, 'builder', companyId] as const,
  history: (companyId: unknown) => [...TIMETABLE_KEY, 'history', companyId] as const,
  staff: (companyId: unknown) => ['lookups', 'employees', 'all', companyId] as const,
  lessons: (companyId: unknown) => ['lookups', 'lessons-management', companyId] as const,
};

/** The builder's own read: never cached across visits, so editing always starts from the stored version. */
export function storedTimetableOptions(companyId: unknown) {
  return queryOptions({
    queryKey: builderKeys.stored(companyId),
    queryFn: async ({ signal }): Promise<LoadedTimetable> => {
      const body = (
        await apiClient.get<unknown>('/timetable/list-new', { params: { company_id: companyId }, signal })
      ).data;
      if (!body || typeof body !== 'object' || Array.isArray(body)) return { document: null };
      const revision = (body as { revision?: unknown }).revision;
      return {
        document: body as TimetableDocument,
        revision: typeof revision === 'string' && revision !== '' ? revision : undefined,
      };
    },
    staleTime: 0,
    gcTime: 0,
    retry: false,
    refetchOnWindowFocus: false,
    refetchOnReconnect: false,
    meta: { errorMessage: 'Ders programları alınırken bir hata oluştu' },
  });
}

export interface StaffRow {
  id: number | string;
  name?: string;
  surname?: string;
  job_id?: number | string | null;
  major_name?: string | null;
  is_active?: boolean;
}

export function staffOptions(companyId: unknown) {
  return queryOptions({
    queryKey: builderKeys.staff(companyId),
    queryFn: async ({ signal }) =>
      asRows(
        (
          await apiClient.get<unknown>('/employees/list', {
            params: { company_id: companyId, page: 1, limit: 1000 },
            signal,
          })
        ).data,
      ) as unknown as StaffRow[],
    staleTime: FIVE_MINUTES,
    meta: { silentStatus: [403] },
  });
}

export function lessonNamesOptions(companyId: unknown) {
  return queryOptions({
    queryKey: builderKeys.lessons(companyId),
    queryFn: async ({ signal }) =>
      asRows(
        (
          await apiClient.get<unknown>('/lessons-management/list', {
            params: { company_id: companyId, page: 1, limit: 1000 },
            signal,
          })
        ).data,
      )
        .map((row) => (typeof row.name === 'string' ? row.name : ''))
        .filter((name) => name.trim() !== ''),
    staleTime: FIVE_MINUTES,
    meta: { silent: true },
  });
}

export { classLookupOptions };

export interface HistoryEntry {
  id: number;
  saved_at?: string | null;
  saved_by_name?: string | null;
}

/** Earlier versions, newest first; `null` when the service keeps no history (404). */
export function historyOptions(companyId: unknown) {
  return queryOptions({
    queryKey: builderKeys.history(companyId),
    queryFn: async ({ signal }): Promise<HistoryEntry[] | null> => {
      try {
        const body = (
          await apiClient.get<unknown>('/timetable/history', { params: { company_id: companyId }, signal })
        ).data;
        return asRows(body) as unknown as HistoryEntry[];
      } catch (error) {
        if ((error as { kind?: string }).kind === 'not-found') return null;
        throw error;
      }
    },
    retry: false,
    meta: { silent: true },
  });
}

export interface SaveRequest {
  document: TimetableDocument;
  baseRevision?: string;
  notify: boolean;
}

export interface SaveAnswer {
  revision: string;
  notified?: number;
}

function markSaved(queryClient: ReturnType<typeof useQueryClient>, companyId: unknown) {
  void queryClient.invalidateQueries({ queryKey: lessonKeys.timetable(companyId) });
  void queryClient.invalidateQueries({ queryKey: builderKeys.history(companyId) });
}

/** Saves as a compare-and-swap on the base revision; a 409 is left to the page. */
export function useTimetableSave(companyId: unknown) {
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: async ({ document, baseRevision, notify }: SaveRequest): Promise<SaveAnswer> => {
      const body: Record<string, unknown> = {
        company_id: companyId,
        settings: document.settings,
        timetables: document.timetables,
        teacher_settings: document.teacher_settings,
      };
      if (baseRevision) body.base_revision = baseRevision;
      if (notify) body.notify_changes = true;
      const answer = (await apiClient.post<{ revision?: unknown; notified?: unknown }>('/timetable/create-new', body))
        .data;
      return {
        revision: typeof answer.revision === 'string' ? answer.revision : '',
        notified: typeof answer.notified === 'number' ? answer.notified : undefined,
      };
    },
    onSuccess: () => markSaved(queryClient, companyId),
    meta: { silentKinds: ['conflict'], errorMessage: 'Ders programları kaydedilirken bir hata oluştu' },
  });
}

export function useHistoryRestore(companyId: unknown) {
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: async (id: number): Promise<LoadedTimetable> => {
      const body = (await apiClient.post<unknown>('/timetable/history/restore', { company_id: companyId, id }))
        .data as TimetableDocument;
      const revision = (body as { revision?: unknown }).revision;
      return { document: body, revision: typeof revision === 'string' ? revision : undefined };
    },
    onSuccess: () => markSaved(queryClient, companyId),
  });
}
