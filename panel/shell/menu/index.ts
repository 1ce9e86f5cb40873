export type {
  ActiveMatch,
  FooterLink,
  MenuGroup,
  MenuItem,
  MenuNode,
  MenuSection,
  MenuSource,
  MenuTree,
  SiteMode,
  UserMenuEntry,
} from './menu-types';
export { createMenuTree, quickLinks } from './menu-tree';
export { filterMenu, siteModeOf, withoutUnbuiltBadges, type MenuFilterOptions } from './menu-filter';
export { findActiveMatch, normalizePath, scoreItem } from './active-match';
export { filterMenuMemo, findActiveMatchMemo } from './menu-memo';
export { MenuProvider, getMenuTree, useAppMenu, type AppMenu } from './menu-provider';
export { filterMenuByText } from './menu-text-filter';
