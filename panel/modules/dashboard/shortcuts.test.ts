import { describe, expect, it } from 'vitest';
import { createMenuTree, withoutUnbuiltBadges, type MenuNode } from '@shell/menu';
import { getRouteTable, isPlaceholderPath } from '@shell/routes/route-table';
import { firstPath, pageCount } from './shortcuts';

const routes = getRouteTable(false);
const unbuilt = (path: string) => isPlaceholderPath(routes, path);
const built = (path: string) => !unbuilt(path);
const tree = createMenuTree({ publicSiteUrl: 'https://site.test', supportChatUrl: 'https://chat.test' });

function items(nodes: readonly MenuNode[]): Extract<MenuNode, { kind: 'item' }>[] {
  return nodes.flatMap((node) => (node.kind === 'item' ? [node] : items(node.children)));
}
const sidebarItems = (menu: typeof tree) => menu.sidebar.flatMap((section) => items(section.children));

describe('pages not built yet', () => {
  it.each([
    ['/crm', true],
    ['/todos', true],
    ['/applications/registration', false],
    ['/applications/registration/detail/12', false],
    ['/dashboard', false],
    ['/no/such/page', false],
  ])('tells whether %s opens the placeholder page (%s)', (path, expected) => {
    expect(unbuilt(path)).toBe(expected);
  });

  it('carry no "Yeni" badge in the menu, while built pages keep theirs', () => {
    const before = sidebarItems(tree).filter((item) => item.badge);
    expect(before.some((item) => unbuilt(item.path))).toBe(true);
    const after = sidebarItems(withoutUnbuiltBadges(tree, unbuilt));
    const badged = after.filter((item) => item.badge).map((item) => item.path);
    expect(badged).toEqual(before.filter((item) => built(item.path)).map((item) => item.path));
    expect(after.map((item) => item.path)).toEqual(sidebarItems(tree).map((item) => item.path));
  });

  it("are never a dashboard shortcut nor counted among a group's pages", () => {
    const groups = tree.sidebar
      .flatMap((section) => section.children)
      .filter((node) => node.kind === 'group');
    for (const group of groups) {
      const path = firstPath(group, built);
      if (path) expect(unbuilt(path)).toBe(false);
      expect(pageCount(group, built)).toBe(items([group]).filter((item) => built(item.path)).length);
    }
    const withPlaceholderFirst = groups.find((group) => {
      const first = items([group])[0];
      return first && unbuilt(first.path) && firstPath(group, built);
    });
    // A group that opens with a page still to come leads to its first built page instead.
    if (withPlaceholderFirst)
      expect(firstPath(withPlaceholderFirst, built)).not.toBe(items([withPlaceholderFirst])[0]!.path);
  });
});
