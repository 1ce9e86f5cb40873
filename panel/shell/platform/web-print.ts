import type { PrintOptions, UsePrintOptions } from './types';
import { whenLoaded } from './when-loaded';

export const PRINT_WINDOW_ERROR = 'Yazdırma penceresi açılamadı.';
const CLEANUP_AFTER_MS = 60000;
const DEFAULT_PAGE_STYLE =
  '@page { margin: 0; } html, body { -webkit-print-color-adjust: exact; print-color-adjust: exact; }';

function createHiddenFrame(sizeLikeViewport: boolean): HTMLIFrameElement {
  const frame = document.createElement('iframe');
  frame.setAttribute('aria-hidden', 'true');
  frame.tabIndex = -1;
  Object.assign(frame.style, {
    position: 'fixed',
    left: '-10000px',
    top: '0',
    border: '0',
    width: sizeLikeViewport ? `${window.innerWidth}px` : '0',
    height: sizeLikeViewport ? `${window.innerHeight}px` : '0',
    visibility: 'hidden',
  });
  document.body.appendChild(frame);
  return frame;
}

function printFrame(frame: HTMLIFrameElement): void {
  const view = frame.contentWindow;
  if (!view) {
    frame.remove();
    throw new Error(PRINT_WINDOW_ERROR);
  }
  let removed = false;
  const remove = () => {
    if (removed) return;
    removed = true;
    clearTimeout(timer);
    frame.remove();
  };
  const timer = setTimeout(remove, CLEANUP_AFTER_MS);
  view.addEventListener('afterprint', remove, { once: true });
  view.focus();
  view.print();
}

function copyPageStyles(target: Document) {
  for (const node of Array.from(document.querySelectorAll('style, link[rel="stylesheet"]'))) {
    target.head.appendChild(target.importNode(node, true));
  }
}

function addStyle(target: Document, css: string) {
  const style = target.createElement('style');
  style.textContent = css;
  target.head.appendChild(style);
}

/** Browser: prints a copy of the element in a hidden frame carrying the page's style sheets. */
export function useBrowserPrint({ contentRef, documentTitle, pageStyle }: UsePrintOptions): () => void {
  return () => {
    const element = contentRef.current;
    if (!element) return;
    const frame = createHiddenFrame(true);
    const doc = frame.contentDocument;
    if (!doc) {
      frame.remove();
      console.warn(`platform.usePrint: ${PRINT_WINDOW_ERROR}`);
      return;
    }
    doc.open();
    doc.write('<!doctype html><html><head></head><body></body></html>');
    doc.close();
    doc.documentElement.className = document.documentElement.className.replace(/\bdark\b/, '');
    if (documentTitle) doc.title = documentTitle;
    copyPageStyles(doc);
    addStyle(doc, pageStyle ?? DEFAULT_PAGE_STYLE);
    doc.body.appendChild(doc.importNode(element, true));
    void whenLoaded(doc, doc.fonts)
      .then(() => printFrame(frame))
      .catch((error) => console.warn('platform.usePrint: yazdırılamadı.', error));
  };
}

/** Browser: prints an HTML document (sanitised first) in a hidden zero-size frame. */
export async function printHtmlInBrowser(
  html: string,
  { documentTitle, pageStyle }: PrintOptions = {},
): Promise<void> {
  const { parsePrintableHtml } = await import('./sanitize-print-html');
  const parsed = parsePrintableHtml(html);
  const frame = createHiddenFrame(false);
  const doc = frame.contentDocument;
  if (!frame.contentWindow || !doc) {
    frame.remove();
    throw new Error(PRINT_WINDOW_ERROR);
  }
  doc.open();
  doc.write('<!doctype html>' + parsed.documentElement.outerHTML);
  doc.close();
  if (pageStyle) addStyle(doc, pageStyle);
  if (documentTitle) doc.title = documentTitle;
  await whenLoaded(doc, doc.fonts);
  printFrame(frame);
}
