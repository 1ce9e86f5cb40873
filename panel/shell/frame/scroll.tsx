import { useEffect, useState } from 'react';
import { useLocation } from 'react-router';
import { Icon } from './icons';

let container: HTMLElement | null = null;

/** The layout's own content panel; page content scrolls in it on wide screens. */
export function registerScrollContainer(element: HTMLElement | null): void {
  container = element;
}

/** The content panel when it scrolls by itself (wide screens, element layouts), else the window. */
export function scrollTarget(): HTMLElement | Window {
  if (container) {
    const overflow = getComputedStyle(container).overflowY;
    if (overflow === 'auto' || overflow === 'scroll') return container;
  }
  return window;
}

const isWindow = (target: HTMLElement | Window): target is Window => target === window;

function scrollTopOf(target: HTMLElement | Window): number {
  return isWindow(target) ? window.scrollY : target.scrollTop;
}

function stickyHeaderHeight(): number {
  const header = document.querySelector<HTMLElement>('[data-sticky-header]');
  return header ? header.getBoundingClientRect().height : 0;
}

function scrollToElement(element: HTMLElement) {
  const target = scrollTarget();
  const offset = stickyHeaderHeight();
  if (isWindow(target)) {
    window.scrollTo({ top: element.getBoundingClientRect().top + window.scrollY - offset });
  } else {
    const top =
      element.getBoundingClientRect().top - target.getBoundingClientRect().top + target.scrollTop - offset;
    target.scrollTo({ top });
  }
}

const fragmentWaitMs = 10000;

/** To the top on every new path; to the named element when the address carries a fragment. */
export function ScrollOnNavigate() {
  const { pathname, hash } = useLocation();
  useEffect(() => {
    const fragment = hash.replace(/^#/, '');
    if (fragment === '') {
      scrollTarget().scrollTo({ top: 0 });
      return;
    }
    let id = fragment;
    try {
      id = decodeURIComponent(fragment);
    } catch {
      // A malformed escape is looked up as written.
    }
    const present = document.getElementById(id);
    if (present) {
      scrollToElement(present);
      return;
    }
    // The element may belong to a page whose code or data is still loading.
    const observer = new MutationObserver(() => {
      const element = document.getElementById(id);
      if (element) {
        observer.disconnect();
        clearTimeout(timer);
        scrollToElement(element);
      }
    });
    observer.observe(document.body, { childList: true, subtree: true });
    const timer = setTimeout(() => observer.disconnect(), fragmentWaitMs);
    return () => {
      observer.disconnect();
      clearTimeout(timer);
    };
  }, [pathname, hash]);
  return null;
}

/** The round "Yukarı çık" button, once the content has scrolled more than 200 px. */
export function ScrollToTopButton() {
  const [visible, setVisible] = useState(false);
  useEffect(() => {
    // Scroll events do not bubble, but a capturing listener on the document hears the window's
    // and the content panel's alike, whenever the layout registers its panel.
    const onScroll = () => setVisible(scrollTopOf(scrollTarget()) > 200);
    onScroll();
    document.addEventListener('scroll', onScroll, { capture: true, passive: true });
    window.addEventListener('resize', onScroll);
    return () => {
      document.removeEventListener('scroll', onScroll, { capture: true });
      window.removeEventListener('resize', onScroll);
    };
  }, []);
  if (!visible) return null;
  return (
    <button
      type="button"
      aria-label="Yukarı çık"
      title="Yukarı çık"
      onClick={() => scrollTarget().scrollTo({ top: 0, behavior: 'smooth' })}
      className="fixed right-6 bottom-6 z-40 inline-flex size-10 items-center justify-center rounded-full bg-accent text-accent-foreground shadow-lg hover:opacity-90"
    >
      <Icon name="arrow-up" className="size-5" />
    </button>
  );
}
