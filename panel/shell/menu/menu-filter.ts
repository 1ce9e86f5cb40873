import { isAllowed, type PermissionSet } from '@shell/permissions';
import type { MenuItem, MenuNode, MenuSection, MenuTree, SiteMode } from './menu-types';

export interface MenuFilterOptions {
  permissions: PermissionSet;
  siteMode: SiteMode;
  helpVideosEnabled: boolean;
}

/** The website mode from the session user's site flags. */
export function siteModeOf(site: { engine?: unknown; has_v2_pages?: unknown } | null | undefined): SiteMode {
  if (site?.engine === 'v2') return 'v2';
  if (site?.has_v2_pages === true) return 'transition';
  return 'legacy';
}

function keepNode(node: MenuNode, options: MenuFilterOptions): MenuNode | null {
  if (node.site && !node.site.includes(options.siteMode)) return null;
  if (!isAllowed(options.permissions, node.permission)) return null;
  if (node.kind === 'item' && node.path === '/help/videos' && !options.helpVideosEnabled) return null;
  const title = node.titleBySite?.[options.siteMode] ?? node.title;
  if (node.kind === 'item') return title === node.title ? node : { ...node, title };
  const children = keepNodes(node.children, options);
  if (children.length === 0) return null;
  return { ...node, title, children };
}

function keepNodes(nodes: readonly MenuNode[], options: MenuFilterOptions): MenuNode[] {
  const kept: MenuNode[] = [];
  for (const node of nodes) {
    const next = keepNode(node, options);
    if (next) kept.push(next);
  }
  return kept;
}

/** The menu as this user sees it: nodes they may not open, and empty groups and sections, are gone. */
export function filterMenu(tree: MenuTree, options: MenuFilterOptions): MenuTree {
  const sidebar: MenuSection[] = [];
  for (const section of tree.sidebar) {
    const children = keepNodes(section.children, options);
    if (children.length > 0) sidebar.push({ ...section, children });
  }
  return {
    sidebar,
    quickLinks: tree.quickLinks.filter((link) => isAllowed(options.permissions, link.permission)),
    userMenu: tree.userMenu.filter(
      (entry) =>
        !(entry.kind === 'link' || entry.kind === 'branches') ||
        isAllowed(options.permissions, entry.permission),
    ),
    footer: tree.footer,
  };
}

function withoutBadge(nodes: readonly MenuNode[], unbuilt: (path: string) => boolean): MenuNode[] {
  return nodes.map((node) => {
    if (node.kind === 'group') return { ...node, children: withoutBadge(node.children, unbuilt) };
    if (!node.badge || !unbuilt(node.path)) return node;
    const { badge: _badge, ...rest } = node;
    return rest satisfies MenuItem;
  });
}

/** The tree with the "Yeni" badge taken off entries whose page is not built yet. */
export function withoutUnbuiltBadges(tree: MenuTree, unbuilt: (path: string) => boolean): MenuTree {
  return {
    ...tree,
    sidebar: tree.sidebar.map((section) => ({
      ...section,
      children: withoutBadge(section.children, unbuilt),
    })),
  };
}
