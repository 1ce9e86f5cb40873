import { platform } from '@shell/platform';
import { loadOnce } from './load-once';
import { a4, pdfFileName, pdfSlices, renderScale } from './pdf-slices';

export const PDF_EMPTY = 'PDF oluşturulamadı: dışa aktarılacak içerik ekranda görünür değil.';
export const PDF_NO_CANVAS = 'PDF oluşturulamadı: tarayıcı tuval desteği sunmuyor.';

export interface PdfOptions {
  fileName: string;
  orientation?: 'portrait' | 'landscape';
  /** Margin on every side in mm. */
  margin?: number;
  keepTogether?: string;
  /** Elements that stay on one page whole (when they fit one); default those marked `data-pdf-block`. */
  keepBlocks?: string;
  scale?: number;
  forceLight?: boolean;
  /**
   * Adds the page's text under each image, invisible, so that the PDF can be searched and read by text
   * tools; each text passes through this first (the standard PDF fonts have no Turkish letters).
   */
  textLayer?: (text: string) => string;
  /** An image that cannot be loaded (another origin refusing it) is left blank instead of failing. */
  tolerateImages?: boolean;
}

const BLANK_IMAGE = 'data:image/gif;base64,R0lGODlhAQABAIAAAAAAAP///yH5BAEAAAAALAAAAAABAAEAAAIBRAA7';

interface PlacedText {
  text: string;
  /** Canvas px from the element's top-left. */
  top: number;
  left: number;
  height: number;
}

/** The visible text nodes of an element with where they stand, for the text layer. */
function placedTexts(element: HTMLElement, origin: DOMRect, pxPerCss: number): PlacedText[] {
  const out: PlacedText[] = [];
  const walker = document.createTreeWalker(element, NodeFilter.SHOW_TEXT);
  const range = document.createRange();
  for (let node = walker.nextNode(); node; node = walker.nextNode()) {
    const text = (node.textContent ?? '').replace(/\s+/g, ' ').trim();
    if (!text) continue;
    range.selectNodeContents(node);
    const rect = range.getBoundingClientRect();
    if (rect.width === 0 || rect.height === 0) continue;
    out.push({
      text,
      top: (rect.top - origin.top) * pxPerCss,
      left: (rect.left - origin.left) * pxPerCss,
      height: rect.height * pxPerCss,
    });
  }
  return out;
}

const loadPdfKit = loadOnce(async () => {
  const [{ jsPDF }, { toCanvas }] = await Promise.all([import('jspdf'), import('html-to-image')]);
  return { jsPDF, toCanvas };
});

function withLightTheme<T>(force: boolean, run: () => Promise<T>): Promise<T> {
  const root = document.documentElement;
  if (!force || !root.classList.contains('dark')) return run();
  root.classList.remove('dark');
  return run().finally(() => root.classList.add('dark'));
}

type PdfKit = Awaited<ReturnType<typeof loadPdfKit>>;
type PdfDocument = InstanceType<PdfKit['jsPDF']>;

/** Renders one element and adds its pages to the document, the first on a page of its own unless `first`. */
async function addElementPages(
  kit: PdfKit,
  pdf: PdfDocument,
  element: HTMLElement,
  options: PdfOptions,
  first: boolean,
): Promise<void> {
  const { orientation = 'portrait', margin = 10, scale = 2, forceLight = true } = options;
  const rect = element.getBoundingClientRect();
  const ratio = renderScale(scale, rect.width, rect.height);
  const canvas = await withLightTheme(forceLight, () =>
    kit.toCanvas(element, {
      pixelRatio: ratio,
      backgroundColor: '#ffffff',
      cacheBust: true,
      ...(options.tolerateImages ? { imagePlaceholder: BLANK_IMAGE } : {}),
    }),
  );
  if (!canvas.width || !canvas.height) throw new Error(PDF_EMPTY);

  const selector = options.keepTogether ?? 'tr, [data-pdf-keep]';
  const pxPerCss = canvas.width / Math.max(rect.width, 1);
  const keepBottoms = [...element.querySelectorAll(selector)].map(
    (node) => (node.getBoundingClientRect().bottom - rect.top) * pxPerCss,
  );
  const page = a4(orientation);
  const printableWidth = page.widthMm - 2 * margin;
  const printableHeight = page.heightMm - 2 * margin;
  const pxPerMm = canvas.width / printableWidth;
  const blocks = [...element.querySelectorAll(options.keepBlocks ?? '[data-pdf-block]')].map((node) => {
    const box = node.getBoundingClientRect();
    return { top: (box.top - rect.top) * pxPerCss, bottom: (box.bottom - rect.top) * pxPerCss };
  });
  const slices = pdfSlices(canvas.height, Math.floor(printableHeight * pxPerMm), keepBottoms, blocks);
  const texts = options.textLayer ? placedTexts(element, rect, pxPerCss) : [];

  const part = document.createElement('canvas');
  part.width = canvas.width;
  const context = part.getContext('2d');
  if (!context) throw new Error(PDF_NO_CANVAS);
  slices.forEach((slice, index) => {
    part.height = Math.max(1, Math.round(slice.height));
    context.fillStyle = '#ffffff';
    context.fillRect(0, 0, part.width, part.height);
    context.drawImage(canvas, 0, slice.top, canvas.width, slice.height, 0, 0, canvas.width, slice.height);
    if (index > 0 || !first) pdf.addPage('a4', orientation);
    pdf.addImage(
      part.toDataURL('image/jpeg', 0.92),
      'JPEG',
      margin,
      margin,
      printableWidth,
      slice.height / pxPerMm,
    );
    if (options.textLayer) {
      for (const placed of texts) {
        if (placed.top < slice.top || placed.top >= slice.top + slice.height) continue;
        const heightMm = placed.height / pxPerMm;
        pdf.setFontSize(Math.max(1, heightMm * 2.2));
        pdf.text(
          options.textLayer(placed.text),
          margin + placed.left / pxPerMm,
          margin + (placed.top - slice.top) / pxPerMm + heightMm * 0.8,
          { renderingMode: 'invisible' },
        );
      }
    }
  });
  // The large canvas goes now rather than when the collector finds it: a document of many elements
  // would otherwise hold every one of them at once.
  canvas.width = 0;
  canvas.height = 0;
}

/**
 * Renders an element to A4 pages and saves the PDF; rows marked to keep together are not cut. Given a
 * list, each element is rendered on its own (one at a time, so a long document never needs one huge
 * image) and starts a new page.
 */
export async function exportPdf(
  target: HTMLElement | readonly HTMLElement[],
  options: PdfOptions,
): Promise<void> {
  const { orientation = 'portrait' } = options;
  const elements = Array.isArray(target) ? target : [target as HTMLElement];
  if (elements.length === 0) throw new Error(PDF_EMPTY);
  const probe = document.createElement('canvas');
  if (typeof probe.getContext !== 'function' || !probe.getContext('2d')) throw new Error(PDF_NO_CANVAS);
  const kit = await loadPdfKit();
  const pdf = new kit.jsPDF({ orientation, unit: 'mm', format: 'a4' });
  for (const [index, element] of elements.entries())
    await addElementPages(kit, pdf, element, options, index === 0);
  await platform.saveFile({
    data: pdf.output('arraybuffer'),
    filename: pdfFileName(options.fileName),
    mime: 'application/pdf',
  });
}
