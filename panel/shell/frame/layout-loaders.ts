import type { ComponentType } from 'react';
import type { LayoutId } from './layouts';
import type { LayoutProps } from './layouts/layout-props';

/** Each layout is its own chunk, fetched when chosen. */
export const layoutLoaders: Record<LayoutId, () => Promise<{ default: ComponentType<LayoutProps> }>> = {
  demo4: () => import('./layouts/double-column-layout'),
  demo10: () => import('./layouts/dark-edge-layout'),
  demo1: () => import('./layouts/classic-layout'),
  demo3: () => import('./layouts/compact-frame-layout'),
  demo6: () => import('./layouts/workspace-layout'),
};

/** Fetches the stored layout's code ahead of the first screen. */
export function preloadLayout(id: LayoutId): Promise<unknown> {
  return layoutLoaders[id]().catch(() => undefined);
}
