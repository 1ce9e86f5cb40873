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
  scale?: number;
  forceLight?: boolean;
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

/** Renders an element to A4 pages and saves the PDF; rows marked to keep together are not cut. */
export async function exportPdf(element: HTMLElement, options: PdfOptions): Promise<void> {
  const { orientation = 'portrait', margin = 10, scale = 2, forceLight = true } = options;
  const probe = document.createElement('canvas');
  if (typeof probe.getContext !== 'function' || !probe.getContext('2d')) throw new Error(PDF_NO_CANVAS);
  const { jsPDF, toCanvas } = await loadPdfKit();
  const rect = element.getBoundingClientRect();
  const ratio = renderScale(scale, rect.width, rect.height);
  const canvas = await withLightTheme(forceLight, () =>
    toCanvas(element, { pixelRatio: ratio, backgroundColor: '#ffffff', cacheBust: true }),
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
  const slices = pdfSlices(canvas.height, Math.floor(printableHeight * pxPerMm), keepBottoms);

  const pdf = new jsPDF({ orientation, unit: 'mm', format: 'a4' });
  const part = document.createElement('canvas');
  part.width = canvas.width;
  const context = part.getContext('2d');
  if (!context) throw new Error(PDF_NO_CANVAS);
  slices.forEach((slice, index) => {
    part.height = Math.max(1, Math.round(slice.height));
    context.fillStyle = '#ffffff';
    context.fillRect(0, 0, part.width, part.height);
    context.drawImage(canvas, 0, slice.top, canvas.width, slice.height, 0, 0, canvas.width, slice.height);
    if (index > 0) pdf.addPage('a4', orientation);
    pdf.addImage(
      part.toDataURL('image/jpeg', 0.92),
      'JPEG',
      margin,
      margin,
      printableWidth,
      slice.height / pxPerMm,
    );
  });
  await platform.saveFile({
    data: pdf.output('arraybuffer'),
    filename: pdfFileName(options.fileName),
    mime: 'application/pdf',
  });
}
