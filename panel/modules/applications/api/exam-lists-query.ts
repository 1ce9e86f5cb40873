import { useMutation, useQueryClient } from '@tanstack/react-query';
import { apiClient } from '@shell/api';
import { listQueryOptions, type ListValues } from '@shell/lists';
import { useCompanyScope } from '@shell/session';
import { sentFilters } from './registrations-query';

export const EXAM_NAMESPACE = 'applications-exams';

export function examListOptions<T>(
  name: string,
  path: string,
  companyId: unknown,
  applied: ListValues | null,
) {
  return listQueryOptions<T>({
    namespace: EXAM_NAMESPACE,
    name,
    path,
    companyId,
    companyKey: 'id',
    applied: sentFilters(applied),
  });
}

/** A change to an exam list; records and applications reload every exam list, sessions their own. */
export function useExamChange<V>(
  path: string,
  reload: string,
  body: (values: V, companyId: unknown) => unknown,
) {
  const { companyId } = useCompanyScope();
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: async (values: V) => (await apiClient.post<unknown>(path, body(values, companyId))).data,
    onSuccess: () =>
      queryClient.invalidateQueries({
        predicate: (query) =>
          query.queryKey[0] === EXAM_NAMESPACE && (reload === '*' || query.queryKey[1] === reload),
      }),
  });
}
