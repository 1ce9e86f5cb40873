import { useQuery } from '@tanstack/react-query';
import { apiClient } from '@shell/api';
import { getSettings } from '@shell/settings';
import { useSessionSnapshot } from '@shell/permissions';
import { unreadKeys, type UnreadCounters } from './unread-counts';

/** The counters of the header, polled while a header is shown; failures keep the last counts quietly. */
export function useUnreadCounts() {
  const { user } = useSessionSnapshot();
  const companyId = user?.company_id;
  const userId = user?.id;
  const pollMs = getSettings().unreadsPollMs;
  return useQuery({
    queryKey: unreadKeys.list(companyId, userId),
    queryFn: async ({ signal }) =>
      (
        await apiClient.get<UnreadCounters>('/unreads/list', {
          params: { company_id: companyId, user_id: userId },
          signal,
        })
      ).data ?? {},
    enabled: companyId !== undefined && userId !== undefined,
    refetchInterval: pollMs > 0 ? pollMs : false,
    refetchIntervalInBackground: true,
    staleTime: pollMs > 0 ? 0 : Infinity,
    meta: { silent: true },
  });
}
