import { matchPath } from 'react-router';
import { isAllowed, type PermissionSet } from '@shell/permissions';
import type { ModuleRouteDefinition, PageLoader } from './define-routes';
import { getModuleRoutes } from './collect-routes';
import { placeholderPage } from './placeholder-page-loader';
import { devKitRoute, financeRoute, helpVideosRoute, logoutRoute, signInRoutes } from './shell-routes';

/** Every definition in lookup order: sign-in pages, sign-out, finance, help videos, the kit, then modules. */
export function buildRouteTable(
  modules: readonly ModuleRouteDefinition[],
  devKit: boolean,
): ModuleRouteDefinition[] {
  return [
    ...signInRoutes,
    logoutRoute,
    financeRoute,
    helpVideosRoute,
    ...(devKit ? [devKitRoute] : []),
    ...modules,
  ];
}

let table: ModuleRouteDefinition[] | null = null;
let tableDevKit: boolean | null = null;

export function getRouteTable(devKit: boolean): ModuleRouteDefinition[] {
  if (!table || tableDevKit !== devKit) {
    table = buildRouteTable(getModuleRoutes(), devKit);
    tableDevKit = devKit;
  }
  return table;
}

/** The first definition with exactly this path text. */
export function findRouteByPath(
  routes: readonly ModuleRouteDefinition[],
  path: string,
): ModuleRouteDefinition | null {
  return routes.find((route) => route.path === path) ?? null;
}

/** Whether the page this address opens is not built yet: its route shows the placeholder page. */
export function isPlaceholderPath(routes: readonly ModuleRouteDefinition[], path: string): boolean {
  const route = routes.find((candidate) => matchPath({ path: candidate.path, end: true }, path));
  return route?.page === placeholderPage;
}

/**
 * The first candidate whose own route lets this user in; a candidate without
 * a route never qualifies. Null when none does.
 */
export function resolveFirstAllowed(
  candidates: readonly string[],
  routes: readonly ModuleRouteDefinition[],
  permissions: PermissionSet,
): string | null {
  for (const candidate of candidates) {
    const route = findRouteByPath(routes, candidate);
    if (route && isAllowed(permissions, route.guard)) return candidate;
  }
  return null;
}

const maxRedirects = 4;

/**
 * The page code to fetch before the first screen: follows redirects from the
 * current path ("/" counts as the dashboard), at most four of them, each path once.
 */
export function planPreload(
  startPath: string,
  routes: readonly ModuleRouteDefinition[],
  permissions: PermissionSet,
): PageLoader[] {
  const loaders: PageLoader[] = [];
  const visited = new Set<string>();
  const visit = (path: string, depth: number) => {
    const target = path === '/' || path === '' ? '/dashboard' : path;
    if (visited.has(target)) return;
    visited.add(target);
    for (const route of routes) {
      if (!matchPath({ path: route.path, end: true }, target)) continue;
      const redirect = route.redirectTo;
      if (typeof redirect === 'string') {
        if (depth < maxRedirects) visit(redirect, depth + 1);
      } else if (redirect) {
        const next = resolveFirstAllowed(redirect.firstAllowed, routes, permissions);
        if (next && depth < maxRedirects) visit(next, depth + 1);
      } else if (route.page && !loaders.includes(route.page)) {
        loaders.push(route.page);
      }
    }
  };
  visit(startPath, 0);
  return loaders;
}

/** The route path named by the address: in hash mode the fragment without "#" and its query. */
export function currentRoutePath(
  location: Pick<Location, 'pathname' | 'hash'>,
  mode: 'hash' | 'browser',
): string {
  if (mode === 'browser') return location.pathname || '/';
  const fragment = location.hash.replace(/^#/, '');
  const path = fragment.split('?')[0] ?? '';
  return path === '' ? '/' : path;
}
