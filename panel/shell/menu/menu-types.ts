import type { PermissionRequirement } from '@shell/permissions';

export type SiteMode = 'legacy' | 'transition' | 'v2';

export interface MenuItem {
  kind: 'item';
  id: string;
  title: string;
  path: string;
  icon?: string;
  permission?: PermissionRequirement;
  /** Further address prefixes under which this item counts as active. */
  match?: readonly string[];
  /** Active only on the exact path, never below it. */
  exact?: boolean;
  badge?: 'Yeni';
  indicator?: 'success-pulse' | 'workplace-inquiry';
  suffix?: 'release-version';
  secondary?: boolean;
  tourId?: string;
  site?: readonly SiteMode[];
  titleBySite?: Partial<Record<SiteMode, string>>;
}

export interface MenuGroup {
  kind: 'group';
  id: string;
  title: string;
  icon?: string;
  permission?: PermissionRequirement;
  tourId?: string;
  site?: readonly SiteMode[];
  titleBySite?: Partial<Record<SiteMode, string>>;
  children: readonly MenuNode[];
}

export type MenuNode = MenuItem | MenuGroup;

export interface MenuSection {
  id: string;
  heading?: string;
  children: readonly MenuNode[];
}

export type UserMenuEntry =
  | {
      kind: 'link';
      id: string;
      title: string;
      path: string;
      permission?: PermissionRequirement;
      indicator?: 'workplace-inquiry';
    }
  | { kind: 'branches'; id: string; title: string; permission?: PermissionRequirement }
  | { kind: 'external'; id: string; title: string; href: string }
  | { kind: 'theme'; id: string; title: string }
  | { kind: 'appearance'; id: string; title: string }
  | { kind: 'logout'; id: string; title: string };

export interface FooterLink {
  title: string;
  href: string;
}

export interface MenuTree {
  sidebar: readonly MenuSection[];
  quickLinks: readonly MenuItem[];
  userMenu: readonly UserMenuEntry[];
  footer: readonly FooterLink[];
}

export type MenuSource = 'sidebar' | 'quick' | 'user';

export interface ActiveMatch {
  leaf: MenuItem;
  /** Groups from the outermost down to the leaf's parent. */
  trail: readonly MenuGroup[];
  section: MenuSection | null;
  source: MenuSource;
}
