import { lazy, Suspense } from 'react';
import { Outlet, useLocation } from 'react-router';
import { FailureBoundary } from '@shell/routes/failure-boundary';
import { PageSpinner } from '@shell/routes/page-spinner';
import { useAppearance } from './appearance-store';
import { layoutLoaders } from './layout-loaders';
import type { LayoutId } from './layouts';

const lazyLayouts = {
  demo4: lazy(layoutLoaders.demo4),
  demo10: lazy(layoutLoaders.demo10),
  demo1: lazy(layoutLoaders.demo1),
  demo3: lazy(layoutLoaders.demo3),
  demo6: lazy(layoutLoaders.demo6),
} satisfies Record<LayoutId, unknown>;

/** The chosen layout around the page of the current address. */
export function LayoutFrame() {
  const { layout } = useAppearance();
  const { pathname } = useLocation();
  const Layout = lazyLayouts[layout];
  return (
    <Suspense fallback={<PageSpinner />}>
      <Layout>
        <FailureBoundary resetKey={pathname}>
          <Outlet />
        </FailureBoundary>
      </Layout>
    </Suspense>
  );
}
