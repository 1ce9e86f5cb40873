import { permissionSetKey } from '@shell/permissions';
import { findActiveMatch, normalizePath } from './active-match';
import { filterMenu, type MenuFilterOptions } from './menu-filter';
import type { ActiveMatch, MenuTree } from './menu-types';

/**
 * Filtering walks the whole tree and matching scores every item, and both run
 * on every render of the frame; they depend only on the permission set, the
 * website mode, the help-video switch and the path, so their results are kept.
 */
const filtered = new WeakMap<MenuTree, Map<string, MenuTree>>();
const matched = new WeakMap<MenuTree, Map<string, ActiveMatch | null>>();
const limit = 64;

function remember<T>(cache: Map<string, T>, key: string, compute: () => T): T {
  if (cache.has(key)) return cache.get(key) as T;
  const value = compute();
  if (cache.size >= limit) cache.delete(cache.keys().next().value as string);
  cache.set(key, value);
  return value;
}

export function filterMenuMemo(tree: MenuTree, options: MenuFilterOptions): MenuTree {
  let cache = filtered.get(tree);
  if (!cache) filtered.set(tree, (cache = new Map()));
  const key = `${options.siteMode}|${options.helpVideosEnabled ? 1 : 0}|${permissionSetKey(options.permissions)}`;
  return remember(cache, key, () => filterMenu(tree, options));
}

export function findActiveMatchMemo(menu: MenuTree, path: string): ActiveMatch | null {
  let cache = matched.get(menu);
  if (!cache) matched.set(menu, (cache = new Map()));
  const key = normalizePath(path);
  return remember(cache, key, () => findActiveMatch(menu, key));
}
