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

/** The width of the column holding each row's "Ayrıntılar" toggle. */
export const DETAIL_TOGGLE_WIDTH = 40;

/**
 * How many of the columns (in their order) stay in the table when even their minimum widths do not fit
 * beside `reserved` px (the actions and selection columns): the ones after them move into each row's
 * detail, which takes a toggle column of its own. The first column always stays.
 */
export function keptColumns(mins: readonly number[], reserved: number, available: number): number {
  let total = mins.reduce((sum, min) => sum + min, 0) + reserved;
  if (available <= 0 || total <= available) return mins.length;
  total += DETAIL_TOGGLE_WIDTH;
  let keep = mins.length;
  while (keep > 1 && total > available) {
    keep -= 1;
    total -= mins[keep]!;
  }
  return keep;
}
