import DOMPurify from 'dompurify';

/** Stored HTML whose angle brackets were saved escaped, with real tags again. */
export function unescapeTags(html: string): string {
  return html.replaceAll('&lt;', '<').replaceAll('&gt;', '>');
}

let hooked = false;

/**
 * Stored HTML made safe to show: tags unescaped, scripts and event attributes removed; "oembed", "url" and
 * "target" stay, and links that open a new window get "noopener noreferrer". Without a cleaner (no DOM),
 * the text is shown without tags.
 */
export function safeStoredHtml(html: string | null | undefined): string {
  const text = unescapeTags(html ?? '');
  if (!DOMPurify.isSupported) return text.replace(/<[^>]*>/g, '');
  if (!hooked) {
    hooked = true;
    DOMPurify.addHook('afterSanitizeAttributes', (node) => {
      if (node.tagName === 'A' && node.getAttribute('target') === '_blank')
        node.setAttribute('rel', 'noopener noreferrer');
    });
  }
  return DOMPurify.sanitize(text, { ADD_TAGS: ['oembed'], ADD_ATTR: ['url', 'target'] });
}
