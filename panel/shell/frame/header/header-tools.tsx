import { SearchTrigger } from '@shell/search';
import { MessagesButton, NotificationsButton } from '@shell/realtime';
import { cn } from '@shell/ui/cn';
import { BranchSwitcher } from './branch-switcher';
import { ThemeMenu } from './theme-menu';
import { UserMenu } from './user-menu';

/** Search, branch, theme, notifications, messages and the user menu, the same in every layout. */
export function HeaderTools({
  className,
  compactSearch,
  showBranch = true,
}: {
  className?: string;
  compactSearch?: boolean;
  showBranch?: boolean;
}) {
  return (
    <div className={cn('flex shrink-0 items-center gap-1.5', className)}>
      <SearchTrigger compact={compactSearch} />
      {showBranch ? <BranchSwitcher className="hidden md:inline-flex" /> : null}
      <ThemeMenu />
      <NotificationsButton />
      <MessagesButton />
      <UserMenu />
    </div>
  );
}
