import { Suspense, useMemo } from 'react';
import { Navigate, useRoutes, type RouteObject } from 'react-router';
import { authRoutes, MaintenanceGate, RequireAuth } from '@shell/auth';
import { getSettings } from '@shell/settings';
import type { ModuleRouteDefinition } from './define-routes';
import { lazyPage } from './lazy-page';
import { PageSpinner } from './page-spinner';
import { RouteElement } from './route-element';
import { FullscreenFrame, LayoutFrame, ShellFrame } from './signed-in-frame';
import { getRouteTable } from './route-table';
import { NotFoundCard, SystemErrorCard } from './status-cards';

function toRouteObject(
  definition: ModuleRouteDefinition,
  table: readonly ModuleRouteDefinition[],
): RouteObject {
  const Page = definition.page ? lazyPage(definition.page) : undefined;
  return {
    path: definition.path,
    element: <RouteElement definition={definition} routes={table} Page={Page} />,
  };
}

/** The whole route tree: sign-in area, sign-out, then the signed-in frame with its two branches. */
export function buildRouteTree(devKit: boolean): RouteObject[] {
  const table = getRouteTable(devKit);
  // Sign-in pages and /logout are drawn by the sign-in area's own tree.
  const signedIn = table.filter((route) => route.access !== 'public' && route.path !== '/logout');
  const framed = signedIn.filter((route) => (route.chrome ?? 'default') === 'default');
  const fullscreen = signedIn.filter((route) => route.chrome === 'fullscreen');
  const toNotFound = <Navigate to="/error/404" replace />;
  return [
    ...authRoutes,
    {
      element: (
        <RequireAuth>
          <MaintenanceGate>
            <Suspense fallback={<PageSpinner />}>
              <ShellFrame />
            </Suspense>
          </MaintenanceGate>
        </RequireAuth>
      ),
      children: [
        {
          element: <LayoutFrame />,
          children: [
            { index: true, element: <Navigate to="/dashboard" replace /> },
            ...framed.map((route) => toRouteObject(route, table)),
            { path: '/error/404', element: <NotFoundCard /> },
            { path: '/error/500', element: <SystemErrorCard /> },
            { path: '/error', element: toNotFound },
            { path: '/error/*', element: toNotFound },
            { path: '*', element: toNotFound },
          ],
        },
        { element: <FullscreenFrame />, children: fullscreen.map((route) => toRouteObject(route, table)) },
      ],
    },
  ];
}

/** Draws the route of the current address; mounted inside the router. */
export function AppRoutes() {
  const devKit = getSettings().flags.devKit;
  const tree = useMemo(() => buildRouteTree(devKit), [devKit]);
  return useRoutes(tree);
}
