import { useQuery } from '@tanstack/react-query';
import { apiClient, normalizePage } from '@shell/api';
import { useSessionSnapshot } from '@shell/permissions';

export interface NotificationRow {
  id: number | string;
  title?: string;
  content?: string;
  created_at?: string;
}

export const notificationKeys = {
  list: (companyId: unknown) => ['notifications', 'list', companyId] as const,
};

/** The first page of the institution's notifications, newest first. */
export function useNotifications(enabled: boolean) {
  const companyId = useSessionSnapshot().user?.company_id;
  return useQuery({
    queryKey: notificationKeys.list(companyId),
    queryFn: async ({ signal }) =>
      normalizePage<NotificationRow>(
        (
          await apiClient.get('/notifications/list', {
            params: { page: 1, limit: 10, sortBy: 'desc', notifications_id: companyId },
            signal,
          })
        ).data,
      ),
    enabled: enabled && companyId !== undefined,
    meta: { silent: true },
  });
}

/** Tells the service the notifications were seen; a failure is not shown. */
export function markNotificationsRead(companyId: unknown): void {
  apiClient.post('/notifications/read', { notifications_id: companyId }).catch(() => undefined);
}
