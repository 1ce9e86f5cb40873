import { Link } from 'react-router';
import { useAppMenu, type MenuNode } from '@shell/menu';
import {
  DropdownMenu,
  DropdownMenuContent,
  DropdownMenuItem,
  DropdownMenuLabel,
  DropdownMenuSeparator,
  DropdownMenuTrigger,
} from '@shell/ui/dropdown-menu';
import { cn } from '@shell/ui/cn';
import { ContentArea } from '../content-area';
import { BrandLogo } from '../brand-logo';
import { HeaderTools } from '../header/header-tools';
import { Icon } from '../icons';
import { MobileBar } from '../mobile-bar';
import { QuickLinks } from '../nav/quick-links';
import type { LayoutProps } from './layout-props';

function holds(node: MenuNode, id: string | undefined): boolean {
  if (!id) return false;
  return node.kind === 'item' ? node.id === id : node.children.some((child) => holds(child, id));
}

function GroupEntries({ nodes }: { nodes: readonly MenuNode[] }) {
  return (
    <>
      {nodes.map((node) =>
        node.kind === 'item' ? (
          <DropdownMenuItem key={node.id} asChild>
            <Link to={node.path}>{node.title}</Link>
          </DropdownMenuItem>
        ) : (
          <div key={node.id}>
            <DropdownMenuSeparator />
            <DropdownMenuLabel>{node.title}</DropdownMenuLabel>
            <GroupEntries nodes={node.children} />
          </div>
        ),
      )}
    </>
  );
}

/** "Kompakt Çerçeve": a thin icon strip on the left, a tab menu on top, the page on a white card over grey. */
export default function CompactFrameLayout({ children }: LayoutProps) {
  const { menu, active } = useAppMenu();
  const activeId = active?.source === 'sidebar' ? active.leaf.id : undefined;
  const tabs = menu.sidebar.flatMap((section) => section.children);
  const tabClasses = (current: boolean) =>
    cn(
      'inline-flex shrink-0 items-center gap-1.5 border-b-2 px-3 py-2.5 text-sm whitespace-nowrap transition-colors',
      current
        ? 'border-primary-700 font-semibold text-app-fg dark:border-primary-400'
        : 'border-transparent text-app-muted hover:text-app-fg',
    );
  return (
    <div
      className="min-h-screen bg-zinc-100 lg:flex lg:h-screen lg:overflow-hidden dark:bg-zinc-950"
      data-layout="demo3"
    >
      <MobileBar />
      <aside
        aria-label="Kısayollar"
        className="hidden w-14 shrink-0 flex-col items-center gap-2 bg-primary-900 py-3 lg:flex"
      >
        <BrandLogo mini onDark className="mb-2" />
        <QuickLinks
          iconsOnly
          className="flex-col text-zinc-200 [&_a]:text-zinc-300 [&_a:hover]:bg-white/10 [&_a:hover]:text-white"
        />
      </aside>
      <div className="flex min-w-0 flex-1 flex-col lg:overflow-hidden">
        <header
          data-sticky-header
          className="hidden shrink-0 flex-col border-b border-app-border bg-app-surface lg:flex"
        >
          <div className="flex h-12 items-center gap-3 px-4">
            <HeaderTools className="ml-auto" />
          </div>
          <nav
            aria-label="Ana menü"
            className="flex items-end gap-1 overflow-x-auto px-2"
            data-testid="sidebar-nav"
          >
            {tabs.map((node) =>
              node.kind === 'item' ? (
                <Link
                  key={node.id}
                  to={node.path}
                  className={tabClasses(node.id === activeId)}
                  data-tour={node.tourId}
                  aria-current={node.id === activeId ? 'page' : undefined}
                >
                  {node.title}
                </Link>
              ) : (
                <DropdownMenu key={node.id}>
                  <DropdownMenuTrigger className={tabClasses(holds(node, activeId))} data-tour={node.tourId}>
                    {node.title}
                    <Icon name="chevron-down" />
                  </DropdownMenuTrigger>
                  <DropdownMenuContent align="start" className="max-h-[70vh] w-64 overflow-y-auto">
                    <GroupEntries nodes={node.children} />
                  </DropdownMenuContent>
                </DropdownMenu>
              ),
            )}
          </nav>
        </header>
        <ContentArea layout="demo3" innerClassName="lg:p-5">
          <div className="rounded-xl bg-app-surface p-5 shadow-xs">{children}</div>
        </ContentArea>
      </div>
    </div>
  );
}
