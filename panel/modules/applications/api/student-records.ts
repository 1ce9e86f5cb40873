import { queryOptions, useMutation, useQueryClient } from '@tanstack/react-query';
import { apiClient } from '@shell/api';
import { useCompanyScope } from '@shell/session';
import { applicationKeys } from './keys';

// Building blocks of the calls on the records a student owns; components use the calls built on them.

/** POSTs the body and answers the response's data. */
export const postData = (path: string, body: unknown) =>
  apiClient.post<unknown>(path, body).then((response) => response.data);

/** A student-scoped list: GET path with company_id, student_id and extra parameters. */
export function studentListOptions<T>(
  name: string,
  path: string,
  companyId: unknown,
  studentId: number,
  extra: Record<string, unknown> = {},
) {
  return queryOptions({
    queryKey: applicationKeys.studentList(companyId, studentId, name, extra),
    queryFn: async ({ signal }) => {
      const response = await apiClient.get<unknown>(path, {
        params: { company_id: companyId, student_id: studentId, ...extra },
        signal,
      });
      return (Array.isArray(response.data) ? response.data : []) as T[];
    },
  });
}

/** A student-scoped change that refreshes that student's records afterwards. */
export function useStudentChange<V>(
  studentId: number,
  send: (values: V, companyId: unknown) => Promise<unknown>,
) {
  const { companyId } = useCompanyScope();
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: (values: V) => send(values, companyId),
    onSuccess: () =>
      queryClient.invalidateQueries({ queryKey: applicationKeys.detail(companyId, studentId) }),
  });
}
