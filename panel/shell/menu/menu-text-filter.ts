import type { MenuNode, MenuTree } from './menu-types';

const lower = (text: string) => text.toLocaleLowerCase('tr-TR');

function keep(node: MenuNode, needle: string): MenuNode | null {
  if (lower(node.title).includes(needle)) return node;
  if (node.kind === 'item') return null;
  const children = node.children
    .map((child) => keep(child, needle))
    .filter((child): child is MenuNode => child !== null);
  return children.length > 0 ? { ...node, children } : null;
}

/** The sidebar narrowed to entries whose title holds the text; null while the text is blank. */
export function filterMenuByText(menu: MenuTree, text: string): MenuNode[] | null {
  const needle = lower(text.trim());
  if (needle === '') return null;
  return menu.sidebar
    .flatMap((section) => section.children)
    .map((node) => keep(node, needle))
    .filter((node): node is MenuNode => node !== null);
}
