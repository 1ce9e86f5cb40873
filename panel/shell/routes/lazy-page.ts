import { lazy, type ComponentType, type LazyExoticComponent } from 'react';
import { startProgress } from '@shell/app/progress';
import { reloadApp } from '@shell/platform/reload-guard';
import type { PageLoader } from './define-routes';

const pages = new WeakMap<PageLoader, LazyExoticComponent<ComponentType>>();

/** A failed chunk usually means a newer build replaced it; one guarded reload fetches the new one. */
function loadOrReload(loader: PageLoader): Promise<{ default: ComponentType }> {
  const done = startProgress();
  return loader()
    .catch((error: unknown) => {
      reloadApp('sayfa kodu yüklenemedi');
      throw error;
    })
    .finally(done);
}

/** One lazy component per loader, so revisiting a page does not suspend again. */
export function lazyPage(loader: PageLoader): LazyExoticComponent<ComponentType> {
  let page = pages.get(loader);
  if (!page) {
    page = lazy(() => loadOrReload(loader));
    pages.set(loader, page);
  }
  return page;
}
