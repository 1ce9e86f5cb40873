import { useState } from 'react';
import { cn } from '@shell/ui/cn';
import { ContentArea } from '../content-area';
import { BrandLogo } from '../brand-logo';
import { Icon } from '../icons';
import { MobileBar } from '../mobile-bar';
import { SidebarNav } from '../nav/sidebar-nav';
import { usePageOption } from '../appearance-store';
import type { LayoutProps } from './layout-props';
import { TopBar } from './top-bar';

/** "Klasik": a wide, collapsible left menu and a thin top bar; the page scrolls with the window. */
export default function ClassicLayout({ children }: LayoutProps) {
  const [collapsed, setCollapsed] = usePageOption<boolean>('classic.sidebarCollapsed', false);
  const [hover, setHover] = useState(false);
  const wide = !collapsed || hover;
  return (
    <div className="min-h-screen bg-zinc-50 dark:bg-zinc-950" data-layout="demo1">
      <MobileBar />
      <aside
        aria-label="Ana menü"
        onMouseEnter={() => setHover(true)}
        onMouseLeave={() => setHover(false)}
        className={cn(
          'fixed inset-y-0 left-0 z-20 hidden flex-col border-r border-app-border bg-app-surface transition-[width] lg:flex',
          wide ? 'w-64' : 'w-16',
        )}
      >
        <div className="flex h-14 items-center justify-between border-b border-app-border px-3">
          <BrandLogo mini={!wide} />
          {wide ? (
            <button
              type="button"
              onClick={() => setCollapsed(!collapsed)}
              aria-label={collapsed ? 'Menüyü sabitle' : 'Menüyü daralt'}
              aria-pressed={collapsed}
              className="inline-flex size-7 items-center justify-center rounded-md text-app-muted hover:bg-zinc-100 dark:hover:bg-zinc-800"
            >
              <Icon name="chevron-left" className={cn(collapsed && 'rotate-180')} />
            </button>
          ) : null}
        </div>
        <div className={cn('flex-1 overflow-y-auto p-2', !wide && 'overflow-hidden')}>
          <SidebarNav />
        </div>
      </aside>
      <div
        className={cn('flex min-h-screen flex-col transition-[padding]', collapsed ? 'lg:pl-16' : 'lg:pl-64')}
      >
        <TopBar className="sticky top-0 z-10 bg-app-surface/95 px-4 backdrop-blur" />
        <ContentArea layout="demo1">{children}</ContentArea>
      </div>
    </div>
  );
}
