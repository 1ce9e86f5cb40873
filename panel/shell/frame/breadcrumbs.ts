import type { ActiveMatch } from '@shell/menu';

export interface Crumb {
  title: string;
  /** Absent for plain text. */
  path?: string;
}

/**
 * The page's own crumbs when it gives them; otherwise the active menu trail,
 * with the leaf as a link only when the page adds crumbs below it.
 */
export function buildBreadcrumbs(
  active: ActiveMatch | null,
  explicit?: readonly Crumb[],
  trail: readonly Crumb[] = [],
): Crumb[] {
  if (explicit) return [...explicit];
  const crumbs: Crumb[] = [];
  if (active) {
    for (const group of active.trail) crumbs.push({ title: group.title });
    crumbs.push(
      trail.length > 0 ? { title: active.leaf.title, path: active.leaf.path } : { title: active.leaf.title },
    );
  }
  return [...crumbs, ...trail];
}
