import type { MouseEvent } from 'react';
import { pageHeading } from '@shell/ui/focus-return';

/** The first stop of the Tab key on every signed-in page: jumps past the menus to the page itself. */
export function SkipLink() {
  const skip = (event: MouseEvent<HTMLAnchorElement>) => {
    // The address holds the route, so the jump is made by moving focus, not by changing the hash.
    event.preventDefault();
    const target = pageHeading() ?? document.querySelector<HTMLElement>('main');
    if (!target) return;
    if (!target.hasAttribute('tabindex')) target.tabIndex = -1;
    target.focus();
  };
  return (
    <a
      href="#kelvora-content"
      onClick={skip}
      className="sr-only z-[100] rounded-md bg-app-surface px-4 py-2 text-sm font-medium text-app-fg shadow-lg ring-2 ring-accent focus:not-sr-only focus:fixed focus:top-2 focus:left-2"
    >
      İçeriğe geç
    </a>
  );
}
