import { QueryClientProvider } from '@tanstack/react-query';
import { lazy, Suspense, type ReactNode } from 'react';
import { BrowserRouter, HashRouter } from 'react-router';
import { AppErrorBoundary } from '../boot/error-boundary';
import { PreviewHost } from '../platform/preview-host';
import { queryClient } from '../api/query-client';
import { SessionGate } from '../session/session-gate';
import { getSettings } from '../settings';
import { ConfirmProvider } from './confirm-provider';
import { LocaleProvider } from './locale-provider';
import { NavigationBridge } from './navigation-bridge';
import { PageAnnouncer, PageChangeTracker } from './page-change';
import { AppRoutes } from '../routes/app-routes';
import { ThemeProvider } from './theme-provider';
import { TopProgressBar } from './top-progress-bar';

// The toasts' code loads after the first screen; a toast asked for earlier waits for it.
const AppToaster = lazy(() => import('./app-toaster'));

function AppRouter({ children }: { children: ReactNode }) {
  const Router = getSettings().routerMode === 'hash' ? HashRouter : BrowserRouter;
  return <Router>{children}</Router>;
}

/** The application root: every provider the pages rely on, outermost first. */
export function AppRoot() {
  return (
    <AppErrorBoundary>
      <QueryClientProvider client={queryClient}>
        <ThemeProvider>
          <LocaleProvider>
            <TopProgressBar />
            <AppRouter>
              <NavigationBridge>
                <PageChangeTracker />
                <SessionGate>
                  <ConfirmProvider>
                    <PreviewHost />
                    <AppRoutes />
                  </ConfirmProvider>
                </SessionGate>
              </NavigationBridge>
            </AppRouter>
            <PageAnnouncer />
            <Suspense fallback={null}>
              <AppToaster />
            </Suspense>
          </LocaleProvider>
        </ThemeProvider>
      </QueryClientProvider>
    </AppErrorBoundary>
  );
}
