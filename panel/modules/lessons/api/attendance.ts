import {
  keepPreviousData,
  queryOptions,
  skipToken,
  useMutation,
  useQuery,
  useQueryClient,
} from '@tanstack/react-query';
import { apiClient, normalizePage, showNoticeWarning } from '@shell/api';
import { useCompanyScope } from '@shell/session';
import type { AbsenceRow, PastRollCall, RollCallStudent } from './attendance-types';
import { lessonKeys } from './keys';

// Attendance answers come only when the user applies a filter: never on focus or reconnection.
const onDemand = { refetchOnWindowFocus: false, refetchOnReconnect: false, staleTime: Infinity } as const;

export interface RollCallFilter {
  branch: number;
  date: string;
}

export function rollCallOptions(companyId: unknown, filter: RollCallFilter | null) {
  return queryOptions({
    queryKey: lessonKeys.rollCall(companyId, filter?.branch, filter?.date),
    queryFn: filter
      ? async ({ signal }) =>
          (
            await apiClient.post<RollCallStudent[]>(
              '/examination/list',
              { classes_branch: filter.branch, examination_date: filter.date, company_id: companyId },
              { signal },
            )
          ).data
      : skipToken,
    ...onDemand,
  });
}

export interface PastFilter {
  branch: number;
  page: number;
  limit: number;
  sortBy: string;
}

export function pastRollCallsOptions(companyId: unknown, filter: PastFilter | null) {
  return queryOptions({
    queryKey: lessonKeys.pastRollCalls(companyId, filter),
    queryFn: filter
      ? async ({ signal }) =>
          normalizePage<PastRollCall>(
            (
              await apiClient.post<unknown>(
                '/examination/late-list',
                {
                  classes_branch: filter.branch,
                  examination_date: '',
                  page: filter.page,
                  limit: filter.limit,
                  sortBy: filter.sortBy,
                  company_id: companyId,
                },
                { signal },
              )
            ).data,
          )
      : skipToken,
    placeholderData: keepPreviousData,
    ...onDemand,
  });
}

export interface AbsencesRequest {
  branch: number | '';
  start: string;
  end: string;
  min: number;
}

export function absencesOptions(companyId: unknown, request: AbsencesRequest | null) {
  return queryOptions({
    queryKey: lessonKeys.absences(companyId, request),
    queryFn: request
      ? async ({ signal }) =>
          (
            await apiClient.post<AbsenceRow[]>(
              '/examination/absences',
              {
                classes_branch: request.branch,
                examination_date: '',
                examination_date_start: request.start,
                examination_date_end: request.end,
                min_record_count: request.min,
                company_id: companyId,
              },
              { signal },
            )
          ).data
      : skipToken,
    ...onDemand,
  });
}

export const useRollCall = (filter: RollCallFilter | null) => {
  const { companyId } = useCompanyScope();
  return useQuery(rollCallOptions(companyId, filter));
};
export const usePastRollCalls = (filter: PastFilter | null) => {
  const { companyId } = useCompanyScope();
  return useQuery(pastRollCallsOptions(companyId, filter));
};
export const useAbsences = (request: AbsencesRequest | null) => {
  const { companyId } = useCompanyScope();
  return useQuery(absencesOptions(companyId, request));
};

/** A roll-call change marks every attendance answer stale without reloading it. */
function useAttendanceChange<V, R = unknown>(path: string, body: (values: V, companyId: unknown) => unknown) {
  const { companyId } = useCompanyScope();
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: async (values: V) => (await apiClient.post<R>(path, body(values, companyId))).data,
    onSuccess: (answer: R) => {
      showNoticeWarning(answer);
      return queryClient.invalidateQueries({ queryKey: lessonKeys.attendance(), refetchType: 'none' });
    },
  });
}

export const useRollCallSave = () =>
  useAttendanceChange<Record<string, unknown>>('/examination/add', (body) => body);

export const useRollCallUpdate = () =>
  useAttendanceChange<
    { branch: number; date: string; absent: number[]; notify: boolean },
    { added?: number; removed?: number }
  >('/examination/update', (v, companyId) => ({
    classes_branch: v.branch,
    examination_date: v.date,
    absent_registration_ids: v.absent,
    send_notification: v.notify,
    company_id: companyId,
  }));

export const useRollCallDelete = () =>
  useAttendanceChange<{ branch: number; date: string }>('/examination/delete', (v, companyId) => ({
    classes_branch: v.branch,
    examination_date: v.date,
    company_id: companyId,
  }));
