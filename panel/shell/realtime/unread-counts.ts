import type { QueryClient } from '@tanstack/react-query';

export interface UnreadCounters {
  messages_unread_count?: unknown;
  notifications_unread_count?: unknown;
  [field: string]: unknown;
}

/** A number or a numeric text as a number; anything else is NaN. */
function parsed(value: unknown): number {
  if (typeof value === 'number') return value;
  return typeof value === 'string' && value.trim() !== '' ? Number(value) : NaN;
}

/** A count as shown: missing, non-numeric or negative values count as 0. */
export function countOf(value: unknown): number {
  const number = parsed(value);
  return Number.isFinite(number) && number > 0 ? Math.floor(number) : 0;
}

/** A cached count as arithmetic sees it: missing or non-numeric values count as 0. */
function numberOf(value: unknown): number {
  const number = parsed(value);
  return Number.isFinite(number) ? number : 0;
}

export const unreadKeys = {
  all: ['unreads'] as const,
  list: (companyId: unknown, userId: unknown) => ['unreads', 'list', companyId, userId] as const,
};

/** Opening a conversation with n unread messages lowers every cached message count by n. */
export function decreaseMessageCount(client: QueryClient, n: number): void {
  client.setQueriesData<UnreadCounters>({ queryKey: unreadKeys.all }, (counters) =>
    counters
      ? { ...counters, messages_unread_count: numberOf(counters.messages_unread_count) - n }
      : counters,
  );
}

export function clearNotificationCount(client: QueryClient): void {
  client.setQueriesData<UnreadCounters>({ queryKey: unreadKeys.all }, (counters) =>
    counters ? { ...counters, notifications_unread_count: 0 } : counters,
  );
}

/** Fetches the counters again at once. */
export function refreshUnreadCounts(client: QueryClient): Promise<void> {
  return client.invalidateQueries({ queryKey: unreadKeys.all });
}

export function messagesLabel(count: number): string {
  return count > 0 ? `Mesajlar, ${count} okunmamış` : 'Mesajlar';
}

export function notificationsLabel(count: number): string {
  return count > 0 ? `Bildirimler, ${count} okunmamış` : 'Bildirimler';
}
