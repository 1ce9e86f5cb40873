import type { MenuNode } from '@shell/menu';

export type Built = (path: string) => boolean;

/** The first page of a group that is built: a shortcut never leads to a page still to come. */
export function firstPath(node: MenuNode, built: Built): string | null {
  if (node.kind === 'item') return built(node.path) ? node.path : null;
  for (const child of node.children) {
    const path = firstPath(child, built);
    if (path) return path;
  }
  return null;
}

export function pageCount(node: MenuNode, built: Built): number {
  if (node.kind === 'item') return built(node.path) ? 1 : 0;
  return node.children.reduce((sum, child) => sum + pageCount(child, built), 0);
}
