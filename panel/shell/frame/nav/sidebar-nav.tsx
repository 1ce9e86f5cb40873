import { useState } from 'react';
import { Link } from 'react-router';
import { useAppMenu, type MenuGroup, type MenuItem, type MenuNode, type MenuSection } from '@shell/menu';
import { Badge } from '@shell/ui/badge';
import { cn } from '@shell/ui/cn';
import { Icon } from '../icons';
import { PulseDot } from '../header/pulse-dot';
import { latestReleaseTitle } from './release-title';

export type NavTone = 'light' | 'dark' | 'soft';

const itemTone: Record<NavTone, { base: string; active: string }> = {
  light: {
    base: 'text-zinc-600 hover:bg-zinc-100 hover:text-zinc-900 dark:text-zinc-300 dark:hover:bg-zinc-800 dark:hover:text-white',
    active: 'bg-primary-50 text-primary-700 font-semibold dark:bg-primary-900/60 dark:text-primary-200',
  },
  dark: {
    base: 'text-zinc-300 hover:bg-white/10 hover:text-white',
    active: 'bg-white/15 text-white font-semibold',
  },
  soft: {
    base: 'text-zinc-600 hover:bg-white hover:text-zinc-900 dark:text-zinc-300 dark:hover:bg-zinc-800 dark:hover:text-white',
    active: 'bg-white text-primary-700 font-semibold shadow-xs dark:bg-zinc-800 dark:text-primary-200',
  },
};

function ItemLabel({ item }: { item: MenuItem }) {
  return (
    <>
      <span className="flex-1 truncate">{item.title}</span>
      {item.suffix === 'release-version' && latestReleaseTitle() ? (
        <span className="text-xs opacity-70">{latestReleaseTitle()}</span>
      ) : null}
      {item.badge ? (
        <Badge tone="success" className="px-1.5 text-[10px]">
          {item.badge}
        </Badge>
      ) : null}
      {item.indicator === 'success-pulse' ? <PulseDot tone="success" /> : null}
    </>
  );
}

export function NavItemLink({
  item,
  tone,
  activeId,
  depth,
  onNavigate,
}: {
  item: MenuItem;
  tone: NavTone;
  activeId?: string;
  depth: number;
  onNavigate?: () => void;
}) {
  const active = item.id === activeId;
  return (
    <Link
      to={item.path}
      onClick={onNavigate}
      data-tour={item.tourId}
      aria-current={active ? 'page' : undefined}
      className={cn(
        'flex items-center gap-2 rounded-md px-2.5 py-1.5 text-sm transition-colors',
        depth > 0 && 'pl-8',
        depth > 1 && 'pl-11',
        itemTone[tone].base,
        active && itemTone[tone].active,
      )}
    >
      {depth === 0 && item.icon ? <Icon name={item.icon} /> : null}
      <ItemLabel item={item} />
    </Link>
  );
}

function containsActive(group: MenuGroup, activeId?: string): boolean {
  return group.children.some((child) =>
    child.kind === 'item' ? child.id === activeId : containsActive(child, activeId),
  );
}

function NavGroup({
  group,
  tone,
  activeId,
  depth,
  onNavigate,
}: {
  group: MenuGroup;
  tone: NavTone;
  activeId?: string;
  depth: number;
  onNavigate?: () => void;
}) {
  const holdsActive = containsActive(group, activeId);
  const [open, setOpen] = useState(holdsActive);
  const expanded = open || holdsActive;
  return (
    <li>
      <button
        type="button"
        aria-expanded={expanded}
        data-tour={group.tourId}
        onClick={() => setOpen(!expanded)}
        className={cn(
          'flex w-full items-center gap-2 rounded-md px-2.5 py-1.5 text-left text-sm transition-colors',
          depth > 0 && 'pl-8',
          itemTone[tone].base,
          holdsActive && 'font-semibold',
        )}
      >
        {depth === 0 && group.icon ? <Icon name={group.icon} /> : null}
        <span className="flex-1 truncate">{group.title}</span>
        <Icon name="chevron-down" className={cn('transition-transform', expanded ? 'rotate-180' : '')} />
      </button>
      {expanded ? (
        <NavNodes
          nodes={group.children}
          tone={tone}
          activeId={activeId}
          depth={depth + 1}
          onNavigate={onNavigate}
        />
      ) : null}
    </li>
  );
}

export function NavNodes({
  nodes,
  tone,
  activeId,
  depth = 0,
  onNavigate,
}: {
  nodes: readonly MenuNode[];
  tone: NavTone;
  activeId?: string;
  depth?: number;
  onNavigate?: () => void;
}) {
  return (
    <ul className="flex flex-col gap-0.5">
      {nodes.map((node) =>
        node.kind === 'item' ? (
          <li key={node.id}>
            <NavItemLink item={node} tone={tone} activeId={activeId} depth={depth} onNavigate={onNavigate} />
          </li>
        ) : (
          <NavGroup
            key={node.id}
            group={node}
            tone={tone}
            activeId={activeId}
            depth={depth}
            onNavigate={onNavigate}
          />
        ),
      )}
    </ul>
  );
}

function SectionBlock({
  section,
  tone,
  activeId,
  onNavigate,
}: {
  section: MenuSection;
  tone: NavTone;
  activeId?: string;
  onNavigate?: () => void;
}) {
  return (
    <div className="flex flex-col gap-1" data-section={section.id}>
      {section.heading ? (
        <span
          className={cn(
            'px-2.5 pt-3 text-[11px] font-semibold tracking-wider uppercase',
            tone === 'dark' ? 'text-zinc-400' : 'text-app-muted',
          )}
        >
          {section.heading}
        </span>
      ) : null}
      <NavNodes nodes={section.children} tone={tone} activeId={activeId} onNavigate={onNavigate} />
    </div>
  );
}

/** The whole filtered sidebar with the active item marked. */
export function SidebarNav({
  tone = 'light',
  className,
  onNavigate,
}: {
  tone?: NavTone;
  className?: string;
  onNavigate?: () => void;
}) {
  const { menu, active } = useAppMenu();
  const activeId = active?.source === 'sidebar' ? active.leaf.id : undefined;
  return (
    <nav aria-label="Ana menü" className={cn('flex flex-col gap-2', className)} data-testid="sidebar-nav">
      {menu.sidebar.map((section) => (
        <SectionBlock
          key={section.id}
          section={section}
          tone={tone}
          activeId={activeId}
          onNavigate={onNavigate}
        />
      ))}
    </nav>
  );
}
