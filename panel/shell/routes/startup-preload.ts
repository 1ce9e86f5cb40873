import { appearanceStore } from '@shell/frame/appearance-store';
import { applyLayoutParam } from '@shell/frame/layout-param';
import { preloadLayout } from '@shell/frame/layout-loaders';
import { preloadSignInArea } from '@shell/auth';
import { getSessionSnapshot } from '@shell/permissions';
import { getSettings } from '@shell/settings';
import { currentRoutePath, getRouteTable, planPreload } from './route-table';
import { preloadSignedInFrame } from './signed-in-frame';

/**
 * Before the first screen: applies a `layout` address parameter, then fetches the code the
 * first screen draws: the sign-in pages, or the signed-in frame with the stored layout and the
 * page the address leads to.
 */
export async function preloadStartup(): Promise<void> {
  const settings = getSettings();
  applyLayoutParam(appearanceStore());
  const path = currentRoutePath(window.location, settings.routerMode);
  const { tokens, user, permissions } = getSessionSnapshot();
  // Either area redirects to the other by session, so the session alone says which one draws first.
  if (!tokens || !user) {
    await preloadSignInArea().catch(() => undefined);
    return;
  }
  const loaders = planPreload(path, getRouteTable(settings.flags.devKit), permissions);
  await Promise.all([
    preloadSignedInFrame().catch(() => undefined),
    preloadLayout(appearanceStore().get().layout),
    ...loaders.map((load) => load().catch(() => undefined)),
  ]);
}
