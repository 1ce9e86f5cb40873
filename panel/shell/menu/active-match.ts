import type {
  ActiveMatch,
  MenuGroup,
  MenuItem,
  MenuNode,
  MenuSection,
  MenuSource,
  MenuTree,
} from './menu-types';

/** Cuts query and fragment and trailing slashes; an empty path becomes "/". */
export function normalizePath(path: string): string {
  let cut = path;
  const query = cut.indexOf('?');
  if (query >= 0) cut = cut.slice(0, query);
  const hash = cut.indexOf('#');
  if (hash >= 0) cut = cut.slice(0, hash);
  cut = cut.replace(/\/+$/, '');
  return cut === '' ? '/' : cut;
}

function covers(target: string, current: string, exact: boolean): boolean {
  if (current === target) return true;
  if (exact || target === '/') return false;
  return current.startsWith(`${target}/`);
}

/** How strongly an item claims the current path; 0 means not at all. */
export function scoreItem(item: Pick<MenuItem, 'path' | 'match' | 'exact'>, currentPath: string): number {
  const current = normalizePath(currentPath);
  const exact = item.exact === true;
  const own = normalizePath(item.path);
  let score = covers(own, current, exact) ? own.length : 0;
  for (const extra of item.match ?? []) {
    const normalized = normalizePath(extra);
    if (normalized.length > score && covers(normalized, current, exact)) score = normalized.length;
  }
  return score;
}

/** The menu item the current address belongs to, with its groups and section. */
export function findActiveMatch(menu: MenuTree, currentPath: string): ActiveMatch | null {
  let best: ActiveMatch | null = null;
  let bestScore = 0;
  const consider = (
    leaf: MenuItem,
    trail: readonly MenuGroup[],
    section: MenuSection | null,
    source: MenuSource,
  ) => {
    const score = scoreItem(leaf, currentPath);
    if (score > bestScore) {
      bestScore = score;
      best = { leaf, trail, section, source };
    }
  };
  const walk = (nodes: readonly MenuNode[], trail: readonly MenuGroup[], section: MenuSection) => {
    for (const node of nodes) {
      if (node.kind === 'item') consider(node, trail, section, 'sidebar');
      else walk(node.children, [...trail, node], section);
    }
  };
  for (const section of menu.sidebar) walk(section.children, [], section);
  for (const link of menu.quickLinks) consider(link, [], null, 'quick');
  for (const entry of menu.userMenu) {
    if (entry.kind === 'link')
      consider({ kind: 'item', id: entry.id, title: entry.title, path: entry.path }, [], null, 'user');
    if (entry.kind === 'branches')
      consider({ kind: 'item', id: entry.id, title: entry.title, path: '/branches' }, [], null, 'user');
  }
  return best;
}
