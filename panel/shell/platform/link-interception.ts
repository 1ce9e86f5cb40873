import { HANDOFF_SCHEMES, isSameOrigin, WEB_SCHEMES } from './external-address';

export type LinkDecision =
  { action: 'ignore' } | { action: 'external'; url: string } | { action: 'navigate'; url: string };

/** What the desktop window does with a click on a link (the host opens no second window). */
export function decideLinkClick(href: string, target: string, pageUrl: string): LinkDecision {
  let url: URL;
  try {
    url = new URL(href, pageUrl);
  } catch {
    return { action: 'ignore' };
  }
  const blank = target.toLowerCase() === '_blank';
  if (HANDOFF_SCHEMES.has(url.protocol)) return { action: 'external', url: url.href };
  if (!WEB_SCHEMES.has(url.protocol))
    return blank ? { action: 'navigate', url: url.href } : { action: 'ignore' };
  if (!isSameOrigin(url, new URL(pageUrl))) return { action: 'external', url: url.href };
  return blank ? { action: 'navigate', url: url.href } : { action: 'ignore' };
}

/** The first anchor with an href on the event's way up, crossing shadow roots to their hosts. */
export function findLink(event: Event): HTMLAnchorElement | null {
  let node: Node | null = (event.composedPath?.()[0] as Node | undefined) ?? (event.target as Node | null);
  while (node) {
    if (node instanceof Element && node.localName === 'a' && node.hasAttribute('href')) {
      return node as HTMLAnchorElement;
    }
    node = node.parentNode ?? (node instanceof ShadowRoot ? node.host : null);
  }
  return null;
}

let installed = false;

export function installLinkInterception(openExternal: (address: string) => void): void {
  if (installed) return;
  installed = true;
  const onClick = (event: MouseEvent) => {
    if (event.defaultPrevented) return;
    const link = findLink(event);
    if (!link) return;
    const decision = decideLinkClick(
      link.getAttribute('href') ?? '',
      link.getAttribute('target') ?? '',
      window.location.href,
    );
    if (decision.action === 'ignore') return;
    event.preventDefault();
    if (decision.action === 'external') openExternal(decision.url);
    else window.location.assign(decision.url);
  };
  document.addEventListener('click', onClick);
  document.addEventListener('auxclick', onClick);
}
