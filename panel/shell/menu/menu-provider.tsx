import { createContext, useContext, useMemo, type ReactNode } from 'react';
import { useLocation } from 'react-router';
import { BRAND } from '@shell/boot/brand';
import { useSessionSnapshot } from '@shell/permissions';
import { getHelpVideoSettings, getSettings } from '@shell/settings';
import { findActiveMatchMemo, filterMenuMemo } from './menu-memo';
import { getRouteTable, isPlaceholderPath } from '@shell/routes/route-table';
import { siteModeOf, withoutUnbuiltBadges } from './menu-filter';
import { createMenuTree } from './menu-tree';
import type { ActiveMatch, MenuTree, SiteMode } from './menu-types';

export interface AppMenu {
  menu: MenuTree;
  siteMode: SiteMode;
  active: ActiveMatch | null;
}

const MenuContext = createContext<MenuTree | null>(null);

let fullTree: MenuTree | null = null;

/** The whole menu before filtering, with external addresses from the settings. */
export function getMenuTree(): MenuTree {
  if (!fullTree) {
    const { publicSiteUrl, flags } = getSettings();
    const routes = getRouteTable(flags.devKit);
    fullTree = withoutUnbuiltBadges(
      createMenuTree({ publicSiteUrl, supportChatUrl: BRAND.support.whatsappLink }),
      (path) => isPlaceholderPath(routes, path),
    );
  }
  return fullTree;
}

export function MenuProvider({ children }: { children: ReactNode }) {
  const { permissions, user } = useSessionSnapshot();
  const siteMode = siteModeOf(user?.site);
  const helpVideosEnabled = getHelpVideoSettings().enabled;
  const menu = useMemo(
    () => filterMenuMemo(getMenuTree(), { permissions, siteMode, helpVideosEnabled }),
    [permissions, siteMode, helpVideosEnabled],
  );
  return <MenuContext.Provider value={menu}>{children}</MenuContext.Provider>;
}

/** The menu the signed-in user may see and the item the address belongs to. */
export function useAppMenu(): AppMenu {
  const menu = useContext(MenuContext);
  const { pathname } = useLocation();
  const { user } = useSessionSnapshot();
  if (!menu) throw new Error('useAppMenu: MenuProvider yok; yalnızca AppLayout altında kullanılır.');
  return { menu, siteMode: siteModeOf(user?.site), active: findActiveMatchMemo(menu, pathname) };
}
