import { describe, expect, it } from 'vitest';
import { findActiveMatch, normalizePath, scoreItem } from './active-match';
import { filterMenu, siteModeOf, type MenuFilterOptions } from './menu-filter';
import { filterMenuMemo, findActiveMatchMemo } from './menu-memo';
import { createMenuTree } from './menu-tree';
import type { MenuNode, MenuTree, SiteMode } from './menu-types';

const tree = createMenuTree({ publicSiteUrl: 'https://site.test', supportChatUrl: 'https://chat.test' });

function allIds(menu: MenuTree): string[] {
  const ids: string[] = [];
  const walk = (nodes: readonly MenuNode[]) =>
    nodes.forEach((node) => {
      ids.push(node.id);
      if (node.kind === 'group') walk(node.children);
    });
  menu.sidebar.forEach((section) => walk(section.children));
  return ids;
}

function allPermissions(menu: MenuTree): Set<string> {
  const ids = new Set<string>();
  const add = (requirement: unknown) => {
    if (typeof requirement === 'string') ids.add(requirement);
    else if (requirement && typeof requirement === 'object')
      Object.values(requirement).forEach((list) => (list as string[]).forEach((id) => ids.add(id)));
  };
  const walk = (nodes: readonly MenuNode[]) =>
    nodes.forEach((node) => {
      add(node.permission);
      if (node.kind === 'group') walk(node.children);
    });
  menu.sidebar.forEach((section) => walk(section.children));
  menu.quickLinks.forEach((link) => add(link.permission));
  menu.userMenu.forEach((entry) => 'permission' in entry && add(entry.permission));
  return ids;
}

const everything = allPermissions(tree);
const options = (
  permissions: Iterable<string>,
  siteMode: SiteMode = 'legacy',
  helpVideosEnabled = true,
): MenuFilterOptions => ({
  permissions: new Set(permissions),
  siteMode,
  helpVideosEnabled,
});
const titlesOf = (menu: MenuTree, groupId: string): string[] => {
  const found: string[] = [];
  const walk = (nodes: readonly MenuNode[]) =>
    nodes.forEach((node) => {
      if (node.id === groupId && node.kind === 'group')
        found.push(node.title, ...node.children.map((child) => child.title));
      if (node.kind === 'group') walk(node.children);
    });
  menu.sidebar.forEach((section) => walk(section.children));
  return found;
};

describe('siteModeOf', () => {
  it.each([
    [{ engine: 'v2', has_v2_pages: false }, 'v2'],
    [{ engine: 'legacy', has_v2_pages: true }, 'transition'],
    [{ engine: 'legacy', has_v2_pages: 'true' }, 'legacy'],
    [undefined, 'legacy'],
  ] as const)('%o is %s', (site, mode) => expect(siteModeOf(site)).toBe(mode));
});

describe('filterMenu', () => {
  it('keeps every node for a user holding every permission in legacy mode, except mode-bound ones', () => {
    const ids = allIds(filterMenu(tree, options(everything)));
    expect(ids).toContain('site-design-legacy');
    expect(ids).not.toContain('site-design-v2');
    expect(ids).toEqual(
      expect.arrayContaining(['dashboard', 'finance', 'reports', 'tickets', 'meetings', 'release-notes']),
    );
  });

  it.each<[string, string[], string[], string[]]>([
    [
      'nothing held leaves only open items',
      [],
      ['help-videos', 'release-notes'],
      ['dashboard', 'finance', 'tickets'],
    ],
    [
      'finance without income rights drops the income group but keeps open children',
      ['ROLE_FINANCE', 'ROLE_FINANCE_CASH'],
      ['finance', 'cashes'],
      ['income-expenses', 'banks', 'current-accounts'],
    ],
    [
      'a group with its own permission disappears when every child is filtered out',
      ['ROLE_STOCK'],
      [],
      ['stock', 'stock-items'],
    ],
    [
      'a sub-group permission is required on top of the parent group',
      ['ROLE_APPLICATIONS'],
      ['applications', 'applications-registration-list', 'crm'],
      ['applications-exam', 'applications-other', 'applications-agreement'],
    ],
    [
      'allOf needs both ids',
      ['ROLE_SITE_OPERATIONS', 'ROLE_SITE_OPERATIONS_ANNOUNCEMENTS'],
      ['site-announcements'],
      ['site-announcement-types'],
    ],
    [
      'anyOf accepts the publish right alone',
      ['ROLE_SITE_OPERATIONS', 'ROLE_SITE_OPERATIONS_PUBLISH'],
      ['site-new-design', 'website'],
      ['site-pages'],
    ],
  ])('%s', (_name, held, present, absent) => {
    const ids = allIds(filterMenu(tree, options(held)));
    for (const id of present) expect(ids).toContain(id);
    for (const id of absent) expect(ids).not.toContain(id);
  });

  it('shows both design groups in transition mode under their own titles', () => {
    const menu = filterMenu(tree, options(everything, 'transition'));
    expect(titlesOf(menu, 'site-design-legacy')[0]).toBe('Yayındaki site (eski)');
    expect(titlesOf(menu, 'site-design-v2')[0]).toBe('Yeni site (hazırlık)');
    // The legacy-only entry for the new design leaves once the new site exists.
    expect(allIds(menu)).not.toContain('site-new-design');
  });

  it('drops the legacy group, about-us and job applications in v2 mode', () => {
    const ids = allIds(filterMenu(tree, options(everything, 'v2')));
    expect(ids).toEqual(
      expect.arrayContaining(['site-design-v2', 'site-design-templates', 'site-contact-list']),
    );
    for (const id of ['site-design-legacy', 'site-about', 'site-job']) expect(ids).not.toContain(id);
    expect(titlesOf(filterMenu(tree, options(everything, 'v2')), 'site-design-v2')[0]).toBe('Tasarım');
  });

  it('removes a section left empty and the help-video item when videos are off', () => {
    const menu = filterMenu(tree, options([], 'legacy', false));
    expect(menu.sidebar.map((section) => section.id)).toEqual(['footer']);
  });

  it('filters quick links and user-menu links and branches, keeping the other entries', () => {
    const menu = filterMenu(tree, options(['ROLE_USERS', 'ROLE_BRANCHES']));
    expect(menu.quickLinks.map((link) => link.path)).toEqual(['/users', '/todos', '/email']);
    expect(menu.userMenu.map((entry) => entry.id)).toEqual([
      'branches',
      'whatsapp-support',
      'theme',
      'appearance',
      'logout',
    ]);
    expect(menu.footer).toHaveLength(4);
  });

  it('returns the same object for the same permission set in another order', () => {
    const first = filterMenuMemo(tree, options(['ROLE_USERS', 'ROLE_FINANCE']));
    expect(filterMenuMemo(tree, options(['ROLE_FINANCE', 'ROLE_USERS']))).toBe(first);
    expect(filterMenuMemo(tree, options(['ROLE_FINANCE']))).not.toBe(first);
  });
});

describe('normalizePath', () => {
  it.each([
    ['/finance/banks/', '/finance/banks'],
    ['/finance?x=1#top', '/finance'],
    ['', '/'],
    ['///', '/'],
  ])('%s → %s', (input, output) => expect(normalizePath(input)).toBe(output));
});

describe('scoreItem', () => {
  it.each<[string, { path: string; match?: string[]; exact?: boolean }, string, number]>([
    ['equal path', { path: '/finance/banks' }, '/finance/banks', 14],
    ['below the path', { path: '/finance/banks' }, '/finance/banks/details/3', 14],
    ['a longer sibling name is not below', { path: '/finance/banks' }, '/finance/banksx', 0],
    ['exact refuses paths below', { path: '/finance/banks', exact: true }, '/finance/banks/details/3', 0],
    ['"/" never matches as a prefix', { path: '/' }, '/dashboard', 0],
    [
      'a match entry raises the score',
      { path: '/homework/lists', match: ['/homework/detail'] },
      '/homework/detail/4',
      16,
    ],
    [
      'the own path counts when longer than the match',
      { path: '/a/bbbbbbbb', match: ['/a'] },
      '/a/bbbbbbbb/1',
      11,
    ],
  ])('%s', (_name, item, path, score) => expect(scoreItem(item, path)).toBe(score));
});

describe('findActiveMatch', () => {
  const menu = filterMenu(tree, options(everything));

  it.each<[string, string, string[], 'sidebar' | 'quick' | 'user']>([
    ['/general-exam/optical/exam-details/12', 'optical-exams', ['Sınavlar', 'Deneme Sınavı'], 'sidebar'],
    ['/finance/operations/create', 'payments', ['Finans'], 'sidebar'],
    ['/finance/income/list?page=2', 'income-list', ['Finans', 'Gelir/Gider İşlemleri'], 'sidebar'],
    ['/users/permissions', 'quick-users', [], 'quick'],
    ['/commission', 'commission', [], 'user'],
    ['/branches/list', 'branches', [], 'user'],
  ])('%s activates %s', (path, leafId, trail, source) => {
    const match = findActiveMatch(menu, path);
    expect(match?.leaf.id).toBe(leafId);
    expect(match?.trail.map((group) => group.title)).toEqual(trail);
    expect(match?.source).toBe(source);
  });

  it('prefers the first examined item on equal scores (sidebar before quick links)', () => {
    const match = findActiveMatch(menu, '/dashboard');
    expect(match?.leaf.id).toBe('dashboard');
    expect(match?.section?.id).toBe('main');
  });

  it('finds nothing for an address no item covers, and keeps matches per menu and path', () => {
    expect(findActiveMatch(menu, '/error/404')).toBeNull();
    expect(findActiveMatchMemo(menu, '/finance/banks/')).toBe(findActiveMatchMemo(menu, '/finance/banks'));
  });
});
