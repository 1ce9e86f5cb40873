import { queryOptions, useMutation, useQuery, useQueryClient } from '@tanstack/react-query';
import { apiClient } from '@shell/api';
import { classLookupKeys } from '@shell/class-choice/lookups';
import { useCompanyScope } from '@shell/session';
import { periodKeys } from './keys';

export interface PeriodRow {
  id: number;
  name: string;
  start_date?: string;
  end_date?: string;
  is_active: boolean;
  created_at?: string;
}

export interface PeriodValues {
  name: string;
  start_date: string;
  end_date: string;
}

export function periodsQuery(companyId: unknown) {
  return queryOptions({
    queryKey: periodKeys.list(companyId),
    queryFn: async ({ signal }) =>
      (await apiClient.get<PeriodRow[]>('/periods/list', { params: { company_id: companyId }, signal })).data,
  });
}

export function usePeriods() {
  const { companyId } = useCompanyScope();
  return useQuery(periodsQuery(companyId));
}

/** A change to the periods; every period picker of the panel reloads with it. */
export function usePeriodChange<V>(path: string, body: (values: V) => unknown) {
  const { companyId } = useCompanyScope();
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: async (values: V) =>
      (await apiClient.post<unknown>(path, body(values), { params: { company_id: companyId } })).data,
    onSuccess: () =>
      Promise.all([
        queryClient.invalidateQueries({ queryKey: periodKeys.list(companyId) }),
        queryClient.invalidateQueries({ queryKey: classLookupKeys.all }),
      ]),
  });
}
