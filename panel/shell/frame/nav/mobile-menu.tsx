import { useState } from 'react';
import { Sheet, SheetContent } from '@shell/ui/sheet';
import { Icon } from '../icons';
import { SidebarNav } from './sidebar-nav';
import { QuickLinks } from './quick-links';

/** Below 64rem the menu opens as a side sheet. */
export function MobileMenuButton() {
  const [open, setOpen] = useState(false);
  return (
    <>
      <button
        type="button"
        aria-label="Menüyü aç"
        onClick={() => setOpen(true)}
        className="inline-flex size-9 items-center justify-center rounded-md text-app-muted hover:bg-zinc-100 lg:hidden dark:hover:bg-zinc-800"
      >
        <Icon name="menu" className="size-5" />
      </button>
      <Sheet open={open} onOpenChange={setOpen}>
        <SheetContent title="Menü" side="left" className="overflow-y-auto">
          <div className="flex flex-col gap-4 p-3">
            <QuickLinks className="flex-wrap" />
            <SidebarNav onNavigate={() => setOpen(false)} />
          </div>
        </SheetContent>
      </Sheet>
    </>
  );
}
