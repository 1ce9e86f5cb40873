import { cn } from '@shell/ui/cn';
import { HeaderTools } from '../header/header-tools';
import { QuickLinks } from '../nav/quick-links';

/** The wide-screen bar above the content: quick links, then the header tools at the far end. */
export function TopBar({ className }: { className?: string }) {
  return (
    <header
      data-sticky-header
      className={cn('hidden h-14 items-center gap-3 border-b border-app-border lg:flex', className)}
    >
      <QuickLinks />
      <HeaderTools className="ml-auto" />
    </header>
  );
}
