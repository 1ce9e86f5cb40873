import { useState } from 'react';
import { Link } from 'react-router';
import * as Popover from '@radix-ui/react-popover';
import { useQueryClient } from '@tanstack/react-query';
import { useSessionSnapshot } from '@shell/permissions';
import { Icon } from '@shell/frame/icons';
import { Sheet, SheetContent } from '@shell/ui/sheet';
import { cn } from '@shell/ui/cn';
import { NotificationsPanel } from './notifications-panel';
import { clearNotificationCount, countOf, messagesLabel, notificationsLabel } from './unread-counts';
import { markNotificationsRead } from './notifications';
import { useUnreadCounts } from './use-unread-counts';
import { useWideScreen } from './use-wide-screen';

const roundButton =
  'relative inline-flex size-9 items-center justify-center rounded-full text-app-muted transition-colors hover:bg-zinc-100 hover:text-app-fg dark:hover:bg-zinc-800';

function CountBadge({ count }: { count: number }) {
  if (count <= 0) return null;
  return (
    <span
      aria-hidden="true"
      data-testid="count-badge"
      className="absolute -top-0.5 -right-0.5 min-w-4 rounded-full bg-red-600 px-1 text-center text-[10px] leading-4 font-semibold text-white"
    >
      {count > 99 ? '99+' : count}
    </span>
  );
}

export function MessagesButton({ className }: { className?: string }) {
  const count = countOf(useUnreadCounts().data?.messages_unread_count);
  const label = messagesLabel(count);
  return (
    <Link
      to="/messages"
      className={cn(roundButton, className)}
      aria-label={label}
      title={label}
      data-tour="topbar-messages"
    >
      <Icon name="message" className="size-5" />
      <CountBadge count={count} />
    </Link>
  );
}

export function NotificationsButton({ className }: { className?: string }) {
  const client = useQueryClient();
  const companyId = useSessionSnapshot().user?.company_id;
  const count = countOf(useUnreadCounts().data?.notifications_unread_count);
  const wide = useWideScreen();
  const [open, setOpen] = useState(false);
  const label = notificationsLabel(count);
  const onOpenChange = (next: boolean) => {
    // The count goes to 0 before the call, so the old number never flashes back.
    if (next && count > 0) {
      clearNotificationCount(client);
      markNotificationsRead(companyId);
    }
    setOpen(next);
  };
  const trigger = (onClick?: () => void) => (
    <button
      type="button"
      onClick={onClick}
      className={cn(roundButton, className)}
      aria-label={label}
      title={label}
      data-tour="topbar-notifications"
    >
      <Icon name="bell" className="size-5" />
      <CountBadge count={count} />
    </button>
  );
  if (!wide) {
    return (
      <>
        {trigger(() => onOpenChange(true))}
        <Sheet open={open} onOpenChange={onOpenChange}>
          <SheetContent title="Bildirimler">
            <NotificationsPanel active={open} />
          </SheetContent>
        </Sheet>
      </>
    );
  }
  return (
    <Popover.Root open={open} onOpenChange={onOpenChange}>
      <Popover.Trigger asChild>{trigger()}</Popover.Trigger>
      <Popover.Portal>
        <Popover.Content
          align="end"
          sideOffset={8}
          aria-label="Bildirimler"
          className="z-50 w-96 rounded-lg border border-app-border bg-app-surface text-app-fg shadow-xl"
        >
          <h2 className="border-b border-app-border px-4 py-3 text-sm font-semibold">Bildirimler</h2>
          <NotificationsPanel active={open} />
        </Popover.Content>
      </Popover.Portal>
    </Popover.Root>
  );
}
