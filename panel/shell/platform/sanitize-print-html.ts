import DOMPurify from 'dompurify';

const REMOVED_ELEMENTS = ['script', 'iframe', 'frame', 'object', 'embed', 'base', 'meta'];
const URL_ATTRIBUTES = ['href', 'src', 'xlink:href'];

/**
 * Removes what could run code from a document about to be printed: scripts and frames,
 * embedded objects, base and meta elements, event-handler attributes and javascript: links.
 * The document's own style elements and style sheet links stay, so it prints as designed.
 */
export function sanitizeDocument(doc: Document): Document {
  for (const element of Array.from(doc.querySelectorAll(REMOVED_ELEMENTS.join(',')))) element.remove();
  for (const element of Array.from(doc.querySelectorAll('*'))) {
    for (const attribute of Array.from(element.attributes)) {
      const name = attribute.name.toLowerCase();
      const scriptUrl =
        URL_ATTRIBUTES.includes(name) && attribute.value.trim().toLowerCase().startsWith('javascript:');
      if (name.startsWith('on') || scriptUrl) element.removeAttribute(attribute.name);
    }
  }
  return doc;
}

/** Parses an HTML text into a separate, inert document and sanitises it. */
export function parsePrintableHtml(html: string): Document {
  // DOMPurify catches what a hand-written list misses (for example script in SVG or in
  // unusual URL forms); the explicit pass afterwards guarantees the documented removals.
  const cleaned = DOMPurify.sanitize(html, {
    WHOLE_DOCUMENT: true,
    ADD_TAGS: ['link', 'style'],
    ADD_ATTR: ['rel', 'media', 'target'],
    FORBID_TAGS: REMOVED_ELEMENTS,
  });
  return sanitizeDocument(new DOMParser().parseFromString(cleaned, 'text/html'));
}

/** The same cleaning for a document shown in the preview: its text, with nothing left that could run. */
export function sanitizeHtmlText(html: string): string {
  return `<!DOCTYPE html>${parsePrintableHtml(html).documentElement.outerHTML}`;
}
