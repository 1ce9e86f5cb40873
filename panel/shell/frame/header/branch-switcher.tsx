import { Link } from 'react-router';
import { useAppMenu } from '@shell/menu';
import { useSessionSnapshot } from '@shell/permissions';
import {
  DropdownMenu,
  DropdownMenuContent,
  DropdownMenuItem,
  DropdownMenuSeparator,
  DropdownMenuTrigger,
} from '@shell/ui/dropdown-menu';
import { cn } from '@shell/ui/cn';
import { Icon } from '../icons';
import { BranchItems } from './branch-list';

/** The institution's name; a branch list when the user may switch between several. */
export function BranchSwitcher({ className }: { className?: string }) {
  const { user } = useSessionSnapshot();
  const { menu } = useAppMenu();
  const name = user?.company?.company_name ?? '';
  const canSwitch =
    menu.userMenu.some((entry) => entry.kind === 'branches') && (user?.branches?.length ?? 0) > 1;
  if (!canSwitch) {
    return (
      <span
        className={cn('inline-flex items-center gap-2 truncate text-sm font-medium text-app-fg', className)}
        data-testid="institution-name"
      >
        <Icon name="building" className="text-app-muted" />
        <span className="truncate">{name}</span>
      </span>
    );
  }
  return (
    <DropdownMenu>
      <DropdownMenuTrigger
        className={cn(
          'inline-flex max-w-56 items-center gap-2 rounded-md px-2 py-1 text-sm font-medium text-app-fg hover:bg-zinc-100 dark:hover:bg-zinc-800',
          className,
        )}
        aria-label={`Şube: ${name}`}
        data-testid="institution-name"
      >
        <Icon name="building" className="text-app-muted" />
        <span className="truncate">{name}</span>
        <Icon name="chevron-down" className="text-app-muted" />
      </DropdownMenuTrigger>
      <DropdownMenuContent align="start" className="w-64">
        <BranchItems />
        <DropdownMenuSeparator />
        <DropdownMenuItem asChild>
          <Link to="/branches">Tümünü Gör</Link>
        </DropdownMenuItem>
      </DropdownMenuContent>
    </DropdownMenu>
  );
}
