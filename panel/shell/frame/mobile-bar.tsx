import { HeaderTools } from './header/header-tools';
import { BrandLogo } from './brand-logo';
import { MobileMenuButton } from './nav/mobile-menu';

/** The top bar every layout shows below 64rem. */
export function MobileBar() {
  return (
    <div
      data-sticky-header
      className="sticky top-0 z-30 flex h-14 items-center gap-2 border-b border-app-border bg-app-surface px-3 lg:hidden"
    >
      <MobileMenuButton />
      <BrandLogo mini />
      <HeaderTools className="ml-auto" compactSearch showBranch={false} />
    </div>
  );
}
