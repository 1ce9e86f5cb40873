import { Outlet, useLocation } from 'react-router';
import { FailureBoundary } from '@shell/routes/failure-boundary';
import { HeaderTools } from './header/header-tools';
import { BrandLogo } from './brand-logo';

/** Full-screen pages: the window is theirs, under a slim bar; their own header carries title, back and actions. */
export function FullscreenFrame() {
  const { pathname } = useLocation();
  return (
    <div className="flex min-h-screen flex-col bg-app-bg" data-layout="fullscreen">
      <div
        data-sticky-header
        className="sticky top-0 z-30 flex h-12 items-center gap-3 border-b border-app-border bg-app-surface px-3"
      >
        <BrandLogo mini />
        <HeaderTools className="ml-auto" compactSearch showBranch={false} />
      </div>
      <main id="kelvora-content" className="flex-1 px-4 py-3">
        <FailureBoundary resetKey={pathname}>
          <Outlet />
        </FailureBoundary>
      </main>
    </div>
  );
}
