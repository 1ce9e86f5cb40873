import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { useState, type ReactNode } from 'react';
import { BrowserRouter, HashRouter } from 'react-router';
import { Toaster } from 'sonner';
import { AppErrorBoundary } from '../boot/error-boundary';
import { PreviewHost } from '../platform/preview-host';
import { getSettings } from '../settings';
import { TooltipProvider } from '../ui';
import { ConfirmProvider } from './confirm-provider';
import { LocaleProvider } from './locale-provider';
import { NavigationBridge } from './navigation-bridge';
import { PlaceholderRoutes } from './placeholder-routes';
import { PlaceholderSessionGate } from './placeholder-session-gate';
import { ThemeProvider } from './theme-provider';
import { TopProgressBar } from './top-progress-bar';

function AppRouter({ children }: { children: ReactNode }) {
  const Router = getSettings().routerMode === 'hash' ? HashRouter : BrowserRouter;
  return <Router>{children}</Router>;
}

/** The application root: every provider the pages rely on, outermost first. */
export function AppRoot() {
  const [queryClient] = useState(() => new QueryClient());
  return (
    <AppErrorBoundary>
      <QueryClientProvider client={queryClient}>
        <ThemeProvider>
          <LocaleProvider>
            <TooltipProvider delayDuration={0}>
              <TopProgressBar />
              <AppRouter>
                <NavigationBridge>
                  <PlaceholderSessionGate>
                    <ConfirmProvider>
                      <PreviewHost />
                      <PlaceholderRoutes />
                    </ConfirmProvider>
                  </PlaceholderSessionGate>
                </NavigationBridge>
              </AppRouter>
              <Toaster position="top-right" duration={3000} containerAriaLabel="Bildirimler" />
            </TooltipProvider>
          </LocaleProvider>
        </ThemeProvider>
      </QueryClientProvider>
    </AppErrorBoundary>
  );
}
