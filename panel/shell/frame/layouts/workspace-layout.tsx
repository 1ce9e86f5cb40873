import { useMemo, useState } from 'react';
import { filterMenuByText, useAppMenu } from '@shell/menu';
import { ContentArea } from '../content-area';
import { BrandLogo } from '../brand-logo';
import { UserMenu } from '../header/user-menu';
import { MobileBar } from '../mobile-bar';
import { NavNodes, SidebarNav } from '../nav/sidebar-nav';
import { Icon } from '../icons';
import type { LayoutProps } from './layout-props';
import { TopBar } from './top-bar';

function MenuFilter() {
  const [text, setText] = useState('');
  const { menu, active } = useAppMenu();
  const hits = useMemo(() => filterMenuByText(menu, text), [menu, text]);
  return (
    <div className="flex flex-1 flex-col gap-2 overflow-hidden">
      <label className="relative mx-1 block">
        <span className="sr-only">Menüde ara</span>
        <Icon name="search" className="pointer-events-none absolute top-2.5 left-2.5 text-app-muted" />
        <input
          type="search"
          value={text}
          onChange={(event) => setText(event.target.value)}
          placeholder="Menüde ara"
          className="h-9 w-full rounded-md border border-app-border bg-app-surface pr-2 pl-8 text-sm outline-none focus:border-primary-500"
        />
      </label>
      <div className="flex-1 overflow-y-auto px-1">
        {hits ? <NavNodes nodes={hits} tone="soft" activeId={active?.leaf.id} /> : <SidebarNav tone="soft" />}
      </div>
    </div>
  );
}

/** "Çalışma Alanı": a soft grey side menu with a search box and the profile at the bottom. */
export default function WorkspaceLayout({ children }: LayoutProps) {
  return (
    <div
      className="min-h-screen bg-zinc-100 lg:flex lg:h-screen lg:overflow-hidden dark:bg-zinc-950"
      data-layout="demo6"
    >
      <MobileBar />
      <aside
        aria-label="Ana menü"
        className="hidden w-72 shrink-0 flex-col gap-3 bg-zinc-100 p-3 lg:flex dark:bg-zinc-950"
      >
        <div className="flex h-10 items-center px-2">
          <BrandLogo />
        </div>
        <MenuFilter />
        <div className="rounded-lg bg-white p-2 dark:bg-zinc-900">
          <UserMenu showName className="w-full" />
        </div>
      </aside>
      <div className="flex min-w-0 flex-1 flex-col lg:my-3 lg:mr-3 lg:overflow-hidden lg:rounded-xl lg:border lg:border-app-border lg:bg-app-surface">
        <TopBar className="shrink-0 px-5" />
        <ContentArea layout="demo6">{children}</ContentArea>
      </div>
    </div>
  );
}
