import { queryOptions, skipToken, useMutation, useQueryClient } from '@tanstack/react-query';
import { apiClient } from '@shell/api';
import { useCompanyScope } from '@shell/session';
import { applicationKeys } from './keys';
import type { Registration } from './registration-types';
import { postData } from './student-records';

export interface DebtSummary {
  total_amount_paid?: number;
  remaining_debt?: number;
  registration_fee?: number;
}

export function registrationDetailOptions(companyId: unknown, studentId: number) {
  return queryOptions({
    queryKey: applicationKeys.detailRecord(companyId, studentId),
    queryFn: studentId
      ? async ({ signal }) => {
          const response = await apiClient.get<unknown>('/registration/detail', {
            params: { company_id: companyId, student_id: studentId },
            signal,
          });
          const record = response.data;
          return record && typeof record === 'object' && !Array.isArray(record)
            ? (record as Registration)
            : null;
        }
      : skipToken,
  });
}

export function debtSummaryOptions(companyId: unknown, studentId: number) {
  return queryOptions({
    queryKey: applicationKeys.debt(companyId, studentId),
    queryFn: async () => {
      const response = await apiClient.post<{ results?: DebtSummary | null } | null>(
        '/payments/debt/inquiry',
        {
          registration_id: studentId,
          payment_id: companyId,
        },
      );
      return response.data?.results ?? {};
    },
  });
}

/**
 * Turns the parent notifications of a registration on or off. The detail shows the new value at once; a
 * refused change puts the previous one back, and the detail is read again either way.
 */
export function useNotificationPermission(studentId: number) {
  const { companyId } = useCompanyScope();
  const queryClient = useQueryClient();
  const key = registrationDetailOptions(companyId, studentId).queryKey;
  return useMutation({
    mutationFn: (next: boolean) =>
      postData('/registration/notification-permission/update', {
        student_id: studentId,
        notification_permission: next,
        company_id: companyId,
      }),
    onMutate: async (next) => {
      await queryClient.cancelQueries({ queryKey: key });
      const previous = queryClient.getQueryData(key);
      if (previous) queryClient.setQueryData(key, { ...previous, notification_permission: next });
      return { previous };
    },
    onError: (_error, _next, saved) => {
      if (saved?.previous !== undefined) queryClient.setQueryData(key, saved.previous);
    },
    onSettled: () => queryClient.invalidateQueries({ queryKey: key }),
  });
}
