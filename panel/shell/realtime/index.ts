export {
  clearNotificationCount,
  countOf,
  decreaseMessageCount,
  refreshUnreadCounts,
  unreadKeys,
  type UnreadCounters,
} from './unread-counts';
export { useUnreadCounts } from './use-unread-counts';
export { MessagesButton, NotificationsButton } from './header-counters';
export { connect, createSocketUses, socketUses } from './shared-socket';
