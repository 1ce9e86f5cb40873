import { Suspense, useMemo, type ComponentType } from 'react';
import { Navigate } from 'react-router';
import { ForbiddenCard, isAllowed, usePermissionSet } from '@shell/permissions';
import { PageHeader } from './signed-in-frame';
import type { ModuleRouteDefinition } from './define-routes';
import { PageSpinner } from './page-spinner';
import { RouteMetaContext, type RouteMeta } from './route-meta';
import { resolveFirstAllowed } from './route-table';

interface RouteElementProps {
  definition: ModuleRouteDefinition;
  routes: readonly ModuleRouteDefinition[];
  /** The page's lazy component, made once per loader when the tree is built. */
  Page?: ComponentType;
}

/** What one route shows: its guard, then its redirect or its lazily loaded page. */
export function RouteElement({ definition, routes, Page }: RouteElementProps) {
  const permissions = usePermissionSet();
  const meta = useMemo<RouteMeta>(
    () => ({
      path: definition.path,
      title: definition.title,
      chrome: definition.chrome ?? 'default',
      module: definition.module,
    }),
    [definition],
  );
  // The forbidden card still names the window after the page that was asked for.
  const forbidden = (
    <>
      <PageHeader hidden />
      <ForbiddenCard />
    </>
  );
  let content;
  if (!isAllowed(permissions, definition.guard)) {
    content = forbidden;
  } else if (typeof definition.redirectTo === 'string') {
    content = <Navigate to={definition.redirectTo} replace />;
  } else if (definition.redirectTo) {
    const target = resolveFirstAllowed(definition.redirectTo.firstAllowed, routes, permissions);
    content = target ? <Navigate to={target} replace /> : forbidden;
  } else if (Page) {
    content = (
      <Suspense fallback={<PageSpinner />}>
        <Page />
      </Suspense>
    );
  } else {
    content = forbidden;
  }
  return (
    <RouteMetaContext.Provider value={meta}>
      <div data-module={definition.module} className="contents">
        {content}
      </div>
    </RouteMetaContext.Provider>
  );
}
