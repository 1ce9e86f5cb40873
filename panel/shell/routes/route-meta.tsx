import { createContext, useContext } from 'react';

export interface RouteMeta {
  path: string;
  title: string;
  chrome: 'default' | 'fullscreen';
  module: string | null;
}

export const RouteMetaContext = createContext<RouteMeta | null>(null);

/** The definition of the route being shown, for headers, titles and placeholders. */
export function useRouteMeta(): RouteMeta | null {
  return useContext(RouteMetaContext);
}
