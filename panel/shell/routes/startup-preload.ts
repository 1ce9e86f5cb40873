import { appearanceStore } from '@shell/frame/appearance-store';
import { applyLayoutParam } from '@shell/frame/layout-param';
import { preloadLayout } from '@shell/frame/layout-loaders';
import { getSessionSnapshot } from '@shell/permissions';
import { getSettings } from '@shell/settings';
import { currentRoutePath, getRouteTable, planPreload } from './route-table';

/**
 * Before the first screen: applies a `layout` address parameter, then fetches
 * the stored layout's code and the code of the page the address leads to.
 */
export async function preloadStartup(): Promise<void> {
  const settings = getSettings();
  applyLayoutParam(appearanceStore());
  const path = currentRoutePath(window.location, settings.routerMode);
  const loaders = planPreload(path, getRouteTable(settings.flags.devKit), getSessionSnapshot().permissions);
  await Promise.all([
    preloadLayout(appearanceStore().get().layout),
    ...loaders.map((load) => load().catch(() => undefined)),
  ]);
}
