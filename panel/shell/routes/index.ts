export { AppRoutes, buildRouteTree } from './app-routes';
export { defineRoutes, type PageLoader, type RouteDefinition, type RouteRedirect } from './define-routes';
export { useRouteMeta, type RouteMeta } from './route-meta';
export { preloadStartup } from './startup-preload';
export { FailureBoundary } from './failure-boundary';
export { placeholderPage } from './placeholder-page-loader';
export { findRouteByPath, getRouteTable, planPreload, resolveFirstAllowed } from './route-table';
