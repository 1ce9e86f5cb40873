import { ContentArea } from '../content-area';
import { BrandLogo } from '../brand-logo';
import { MobileBar } from '../mobile-bar';
import { SidebarNav } from '../nav/sidebar-nav';
import type { LayoutProps } from './layout-props';
import { TopBar } from './top-bar';

/** "Koyu Kenar": an always dark side menu and a light content panel with rounded corners. */
export default function DarkEdgeLayout({ children }: LayoutProps) {
  return (
    <div className="min-h-screen bg-zinc-900 lg:flex lg:h-screen lg:overflow-hidden" data-layout="demo10">
      <MobileBar />
      <aside
        aria-label="Ana menü"
        className="hidden w-64 shrink-0 flex-col bg-zinc-900 text-zinc-100 lg:flex"
      >
        <div className="flex h-16 items-center px-5">
          <BrandLogo onDark />
        </div>
        <div className="flex-1 overflow-y-auto px-3 pb-4">
          <SidebarNav tone="dark" />
        </div>
      </aside>
      <div className="flex min-w-0 flex-1 flex-col bg-app-bg lg:my-3 lg:mr-3 lg:overflow-hidden lg:rounded-2xl">
        <TopBar className="shrink-0 px-5" />
        <ContentArea layout="demo10">{children}</ContentArea>
      </div>
    </div>
  );
}
