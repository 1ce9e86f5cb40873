import type { ReactNode } from 'react';
import { Link } from 'react-router';
import * as Menu from '@radix-ui/react-dropdown-menu';
import { useTheme } from '@shell/app/theme-provider';
import { useAppMenu, type UserMenuEntry } from '@shell/menu';
import { signOut, useSessionSnapshot } from '@shell/permissions';
import { platform } from '@shell/platform';
import { Badge } from '@shell/ui/badge';
import {
  DropdownMenu,
  DropdownMenuContent,
  DropdownMenuItem,
  DropdownMenuSeparator,
  DropdownMenuTrigger,
} from '@shell/ui/dropdown-menu';
import { cn } from '@shell/ui/cn';
import { appearancePanel } from '../appearance-panel-store';
import { Icon } from '../icons';
import { BranchItems } from './branch-list';
import { PulseDot } from './pulse-dot';
import { themeChoices } from './theme-menu';
import { useWorkplaceMissing } from './use-workplace-inquiry';

const subContentClasses =
  'z-50 min-w-48 rounded-md border border-app-border bg-app-surface p-1 text-sm text-app-fg shadow-lg';
const subTriggerClasses =
  'flex cursor-default items-center gap-2 rounded px-2 py-1.5 outline-none select-none data-[highlighted]:bg-zinc-100 data-[state=open]:bg-zinc-100 dark:data-[highlighted]:bg-zinc-800 dark:data-[state=open]:bg-zinc-800';

function SubMenu({ title, className, children }: { title: string; className?: string; children: ReactNode }) {
  return (
    <Menu.Sub>
      <Menu.SubTrigger className={subTriggerClasses}>
        <span className="flex-1">{title}</span>
        <Icon name="chevron-down" className="-rotate-90" />
      </Menu.SubTrigger>
      <Menu.Portal>
        <Menu.SubContent className={cn(subContentClasses, className)} sideOffset={4}>
          {children}
        </Menu.SubContent>
      </Menu.Portal>
    </Menu.Sub>
  );
}

function initialsOf(name?: string, surname?: string): string {
  return (
    `${(name ?? '').trim().charAt(0)}${(surname ?? '').trim().charAt(0)}`.toLocaleUpperCase('tr-TR') || '?'
  );
}

function Entry({ entry, workplaceMissing }: { entry: UserMenuEntry; workplaceMissing: boolean }) {
  const { theme, setTheme } = useTheme();
  switch (entry.kind) {
    case 'link':
      return (
        <DropdownMenuItem asChild>
          <Link to={entry.path}>
            <span className="flex-1">{entry.title}</span>
            {entry.indicator === 'workplace-inquiry' && workplaceMissing ? (
              <PulseDot tone="danger" label="Ödeme alma bilgileri eksik" />
            ) : null}
          </Link>
        </DropdownMenuItem>
      );
    case 'branches':
      return (
        <SubMenu title={entry.title} className="w-64">
          <BranchItems />
          <DropdownMenuSeparator />
          <DropdownMenuItem asChild>
            <Link to="/branches">Tümünü Gör</Link>
          </DropdownMenuItem>
        </SubMenu>
      );
    case 'external':
      return (
        <DropdownMenuItem onSelect={() => platform.openExternal(entry.href)}>{entry.title}</DropdownMenuItem>
      );
    case 'theme':
      return (
        <SubMenu title={entry.title}>
          {themeChoices.map((choice) => (
            <DropdownMenuItem key={choice.value} onSelect={() => setTheme(choice.value)}>
              <span className="w-4">{theme === choice.value ? <Icon name="check" /> : null}</span>
              {choice.title}
            </DropdownMenuItem>
          ))}
        </SubMenu>
      );
    case 'appearance':
      return <DropdownMenuItem onSelect={() => appearancePanel.open()}>{entry.title}</DropdownMenuItem>;
    case 'logout':
      return (
        <DropdownMenuItem destructive onSelect={() => signOut()}>
          {entry.title}
        </DropdownMenuItem>
      );
  }
}

/** The avatar and the menu it opens. */
export function UserMenu({ showName = false, className }: { showName?: boolean; className?: string }) {
  const { user } = useSessionSnapshot();
  const { menu } = useAppMenu();
  const workplaceMissing = useWorkplaceMissing();
  const fullName = [user?.name, user?.surname].filter(Boolean).join(' ');
  return (
    <DropdownMenu>
      <DropdownMenuTrigger
        data-tour="topbar-user"
        className={cn('relative inline-flex items-center gap-2 rounded-full text-left', className)}
      >
        <span className="inline-flex size-9 items-center justify-center rounded-full bg-primary-700 text-sm font-semibold text-white dark:bg-primary-500 dark:text-zinc-950">
          {initialsOf(user?.name, user?.surname)}
        </span>
        {/* The button's name starts with what it shows (the initials, the name) so speech input finds it. */}
        {showName ? null : <span className="sr-only"> Kullanıcı menüsü</span>}
        {workplaceMissing ? (
          <span className="absolute top-0 left-7 inline-flex">
            <PulseDot tone="danger" />
          </span>
        ) : null}
        {showName ? (
          <span className="flex min-w-0 flex-col">
            <span className="truncate text-sm font-medium text-app-fg">{fullName}</span>
            <span className="truncate text-xs text-app-muted">{user?.email}</span>
            <span className="sr-only"> Kullanıcı menüsü</span>
          </span>
        ) : null}
      </DropdownMenuTrigger>
      <DropdownMenuContent className="w-72">
        <div className="flex flex-col gap-1 px-2 py-2">
          <span className="text-sm font-semibold">{fullName}</span>
          {user?.authorization?.authorization_name ? (
            <Badge tone="primary" className="w-fit">
              {user.authorization.authorization_name}
            </Badge>
          ) : null}
          <span className="text-xs text-app-muted">{user?.company?.company_name}</span>
          <span className="text-xs text-app-muted">{user?.email}</span>
        </div>
        <DropdownMenuSeparator />
        {menu.userMenu.map((entry) => (
          <Entry key={entry.id} entry={entry} workplaceMissing={workplaceMissing} />
        ))}
      </DropdownMenuContent>
    </DropdownMenu>
  );
}
