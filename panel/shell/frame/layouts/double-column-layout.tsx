import { useState } from 'react';
import { Link } from 'react-router';
import { useAppMenu, type MenuNode } from '@shell/menu';
import { cn } from '@shell/ui/cn';
import { ContentArea } from '../content-area';
import { BrandLogo } from '../brand-logo';
import { HeaderTools } from '../header/header-tools';
import { Icon } from '../icons';
import { MobileBar } from '../mobile-bar';
import { NavNodes } from '../nav/sidebar-nav';
import { QuickLinks } from '../nav/quick-links';
import type { LayoutProps } from './layout-props';

function holds(node: MenuNode, id: string | undefined): boolean {
  if (!id) return false;
  return node.kind === 'item' ? node.id === id : node.children.some((child) => holds(child, id));
}

/** "Çift Sütun": an icon column picks the module, a second column lists its pages; there is no top bar. */
export default function DoubleColumnLayout({ children }: LayoutProps) {
  const { menu, active } = useAppMenu();
  const activeId = active?.source === 'sidebar' ? active.leaf.id : undefined;
  const modules = menu.sidebar.flatMap((section) => section.children);
  const activeModule = modules.find((node) => holds(node, activeId));
  const [picked, setPicked] = useState<string | null>(null);
  const shown =
    modules.find((node) => node.id === picked) ??
    activeModule ??
    modules.find((node) => node.kind === 'group');

  return (
    <div className="min-h-screen bg-app-bg lg:flex lg:h-screen lg:overflow-hidden" data-layout="demo4">
      <MobileBar />
      <aside
        aria-label="Ana menü"
        className="hidden w-16 shrink-0 flex-col items-center gap-1 border-r border-app-border bg-zinc-50 py-3 lg:flex dark:bg-zinc-900"
      >
        <BrandLogo mini className="mb-3" />
        <nav aria-label="Modüller" className="flex flex-1 flex-col items-center gap-1 overflow-y-auto">
          {modules.map((node) => {
            const current = node.id === shown?.id;
            const classes = cn(
              'inline-flex size-10 items-center justify-center rounded-lg text-zinc-500 transition-colors hover:bg-white hover:text-primary-700 dark:hover:bg-zinc-800',
              current && 'bg-white text-primary-700 shadow-xs dark:bg-zinc-800 dark:text-primary-200',
            );
            return node.kind === 'item' ? (
              <Link
                key={node.id}
                to={node.path}
                className={classes}
                aria-label={node.title}
                title={node.title}
                data-tour={node.tourId}
                onClick={() => setPicked(null)}
              >
                <Icon name={node.icon ?? 'dot'} className="size-5" />
              </Link>
            ) : (
              <button
                key={node.id}
                type="button"
                className={classes}
                aria-label={node.title}
                title={node.title}
                aria-pressed={current}
                data-tour={node.tourId}
                onClick={() => setPicked(node.id)}
              >
                <Icon name={node.icon ?? 'dot'} className="size-5" />
              </button>
            );
          })}
        </nav>
      </aside>
      <aside
        aria-label="Alt menü"
        className="hidden w-64 shrink-0 flex-col border-r border-app-border bg-app-surface lg:flex"
      >
        <div className="flex flex-col gap-2 border-b border-app-border p-3">
          <HeaderTools className="flex-wrap" compactSearch showBranch={false} />
          <QuickLinks iconsOnly className="flex-wrap" />
        </div>
        <div className="flex-1 overflow-y-auto p-3">
          <h2 className="px-2.5 pb-2 text-xs font-semibold tracking-wider text-app-muted uppercase">
            {shown?.title}
          </h2>
          {shown ? (
            <NavNodes
              nodes={shown.kind === 'group' ? shown.children : [shown]}
              tone="light"
              activeId={activeId}
            />
          ) : null}
        </div>
      </aside>
      <ContentArea layout="demo4">{children}</ContentArea>
    </div>
  );
}
