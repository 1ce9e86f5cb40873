const NARROW = new Set(".,:;'’!|/()-");
const SLIM = new Set('ijlıİIftr');
const WIDE = new Set('mwMWÖÜĞŞÇOQGD');

/** Estimated width in px of a header text, so that no column is narrower than its title. */
export function headerWidth(text: string): number {
  let width = 0;
  for (const char of text) {
    if (char === ' ') width += 3.8;
    else if (NARROW.has(char)) width += 4.4;
    else if (SLIM.has(char)) width += 5;
    else if (WIDE.has(char)) width += 10.2;
    else if (/[\p{Lu}\p{Nd}]/u.test(char)) width += 8.8;
    else width += 7.2;
  }
  // Tenths are summed in floating point; round them first so that 52.0000001 does not become 53.
  return Math.ceil(Math.round(width * 10) / 10) + 36;
}

export interface WidthSpec {
  preferred: number;
  min: number;
}

export interface WidthPlan {
  widths: number[];
  /** The preferred widths do not fit and the minimums do not either: the table scrolls sideways. */
  scrolls: boolean;
}

/** Fixed-layout widths: shrinks every column towards its minimum in proportion when space is short. */
export function distributeWidths(columns: readonly WidthSpec[], available: number): WidthPlan {
  const preferred = columns.reduce((sum, c) => sum + c.preferred, 0);
  const minimum = columns.reduce((sum, c) => sum + c.min, 0);
  if (preferred <= available || minimum > available || preferred === minimum) {
    return { widths: columns.map((c) => c.preferred), scrolls: preferred > available };
  }
  const ratio = (available - minimum) / (preferred - minimum);
  return { widths: columns.map((c) => Math.floor(c.min + (c.preferred - c.min) * ratio)), scrolls: false };
}
