export interface PrintPageOptions {
  landscape?: boolean;
  /** Page margin in millimetres, never below 0 (default 0). */
  marginMm?: number;
}

/** The page style of a printable page: paper size and margin, then white, exact-colour pages. */
export function printAreaPageStyle({ landscape = false, marginMm = 0 }: PrintPageOptions = {}): string {
  const size = landscape ? 'A4 landscape' : 'auto';
  const margin = Number.isFinite(marginMm) ? Math.max(0, marginMm) : 0;
  return (
    `@page { size: ${size}; margin: ${margin}mm; }\n` +
    '@media print { html, body { height: auto !important; background: #fff !important; ' +
    '-webkit-print-color-adjust: exact; print-color-adjust: exact; } }'
  );
}
