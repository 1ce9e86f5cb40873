import { useQuery } from '@tanstack/react-query';
import { apiClient } from '@shell/api';
import { usePermission, useSessionSnapshot } from '@shell/permissions';

/** An answer "with nothing": no body, null, an empty list or an empty object. */
export function isEmptyAnswer(body: unknown): boolean {
  if (body === null || body === undefined || body === '') return true;
  if (Array.isArray(body)) return body.length === 0;
  if (typeof body === 'object') return Object.keys(body).length === 0;
  return false;
}

/** Whether the institution still lacks its online-payment workplace record (the red dot). */
export function useWorkplaceMissing(): boolean {
  const allowed = usePermission('ROLE_ACCOUNT_SETTINGS');
  const companyId = useSessionSnapshot().user?.company_id;
  const { data, isError, isSuccess } = useQuery({
    queryKey: ['iyzipay', 'workplace-inquiry', companyId],
    queryFn: async ({ signal }) =>
      (
        await apiClient.get('/iyzipay/market-place/workplace-inquiry', {
          params: { company_id: companyId },
          signal,
        })
      ).data as unknown,
    enabled: allowed && companyId !== undefined,
    staleTime: 300_000,
    retry: false,
    meta: { silent: true },
  });
  if (!allowed) return false;
  // A failure counts as no record.
  return isError || (isSuccess && isEmptyAnswer(data));
}
