import type { ComponentType } from 'react';
import type { PermissionRequirement } from '@shell/permissions';

/** Loads a page's code on demand; the module's default export is the screen. */
export type PageLoader = () => Promise<{ default: ComponentType }>;

export type RouteRedirect = string | { firstAllowed: readonly string[] };

export interface RouteDefinition {
  /** Address pattern: `:name` segments are parameters, a final `/*` matches any rest. */
  path: string;
  title: string;
  /** Who may open it; absent means any signed-in user. */
  guard?: PermissionRequirement;
  page?: PageLoader;
  redirectTo?: RouteRedirect;
  chrome?: 'default' | 'fullscreen';
  access?: 'public';
  status: 'migrated';
}

/** A definition with the module whose route file declared it. */
export interface ModuleRouteDefinition extends RouteDefinition {
  module: string;
}

/** The default export of every module's route file. */
export function defineRoutes(routes: RouteDefinition[]): RouteDefinition[] {
  return routes;
}
