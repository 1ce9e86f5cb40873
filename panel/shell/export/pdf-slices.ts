export interface Slice {
  top: number;
  height: number;
}

/** The top and bottom edge of an element that must not be cut, in px of the image. */
export interface Block {
  top: number;
  bottom: number;
}

/**
 * Cuts an image of `total` px into page slices of at most `page` px. A cut that would go through a block
 * moves up to the block's top, so the block starts the next page (blocks taller than a page are cut as
 * they must be). Otherwise a cut moves up to the lowest bottom edge of a keep-together element lying in
 * the lower half of the slice, so that rows are not split.
 */
export function pdfSlices(
  total: number,
  page: number,
  keepBottoms: readonly number[],
  blocks: readonly Block[] = [],
): Slice[] {
  const slices: Slice[] = [];
  if (total <= 0 || page <= 0) return slices;
  const bottoms = [...keepBottoms].sort((a, b) => a - b);
  let top = 0;
  while (top < total) {
    let end = Math.min(top + page, total);
    if (end < total) {
      const cut = end;
      const crossed = blocks.filter(
        (b) => b.top > top && b.top < cut && b.bottom > cut && b.bottom - b.top <= page,
      );
      if (crossed.length > 0) {
        end = Math.min(...crossed.map((b) => b.top));
      } else {
        const half = top + page / 2;
        let best: number | undefined;
        for (const bottom of bottoms) if (bottom > half && bottom <= end) best = bottom;
        if (best !== undefined) end = best;
      }
    }
    slices.push({ top, height: end - top });
    top = end;
  }
  return slices;
}

export interface PdfPage {
  widthMm: number;
  heightMm: number;
}

export function a4(orientation: 'portrait' | 'landscape'): PdfPage {
  return orientation === 'landscape' ? { widthMm: 297, heightMm: 210 } : { widthMm: 210, heightMm: 297 };
}

/** The render scale: the asked one, kept under the canvas limit of 32000 px on the larger side. */
export function renderScale(scale: number, width: number, height: number): number {
  const larger = Math.max(width, height);
  return larger > 0 ? Math.min(scale, 32000 / larger) : scale;
}

export function pdfFileName(name: string): string {
  return /\.pdf$/i.test(name) ? name : `${name}.pdf`;
}
