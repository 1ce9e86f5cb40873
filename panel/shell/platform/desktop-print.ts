import { startPrintSession } from './print-session';
import type { PrintOptions, UsePrintOptions } from './types';
import { whenLoaded } from './when-loaded';

/** A deep copy of the element; canvases are copied by their pixels, which cloning leaves blank. */
function copyWithCanvases(element: HTMLElement): HTMLElement {
  const copy = element.cloneNode(true) as HTMLElement;
  const originals = element.querySelectorAll('canvas');
  const copies = copy.querySelectorAll('canvas');
  originals.forEach((canvas, index) => {
    try {
      copies[index]?.getContext('2d')?.drawImage(canvas, 0, 0);
    } catch {
      // A canvas that cannot be read (tainted) prints blank.
    }
  });
  return copy;
}

export function useDesktopPrint({ contentRef, documentTitle, pageStyle }: UsePrintOptions): () => void {
  return () => {
    const element = contentRef.current;
    if (!element) return;
    const session = startPrintSession({ documentTitle, pageStyle });
    session.root.appendChild(copyWithCanvases(element));
    session.print();
  };
}

export async function printHtmlOnDesktop(
  html: string,
  { documentTitle, pageStyle }: PrintOptions = {},
): Promise<void> {
  // The sanitiser loads with the first printout, not with the desktop adapter at the start.
  const { parsePrintableHtml } = await import('./sanitize-print-html');
  const parsed = parsePrintableHtml(html);
  const session = startPrintSession({ documentTitle, pageStyle });
  try {
    // A shadow root keeps the document's own styles from reaching the panel, and the panel's from it.
    const shadow = session.root.attachShadow({ mode: 'open' });
    for (const sheet of Array.from(parsed.querySelectorAll('style, link[rel="stylesheet"]'))) {
      shadow.appendChild(document.importNode(sheet, true));
    }
    const body = document.createElement('div');
    body.setAttribute('data-print-body', '');
    const bodyClass = parsed.body.getAttribute('class');
    const bodyStyle = parsed.body.getAttribute('style');
    if (bodyClass) body.setAttribute('class', bodyClass);
    if (bodyStyle) body.setAttribute('style', bodyStyle);
    for (const node of Array.from(parsed.body.childNodes)) body.appendChild(document.importNode(node, true));
    shadow.appendChild(body);
    await whenLoaded(shadow, document.fonts);
    session.print();
  } catch (error) {
    session.end();
    throw error;
  }
}
