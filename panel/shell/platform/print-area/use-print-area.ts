import { useMemo, useRef } from 'react';
import { platform } from '../platform';
import { printAreaPageStyle, type PrintPageOptions } from './page-style';

export interface UsePrintAreaOptions extends PrintPageOptions {
  /** The suggested name of a printed file. */
  documentTitle?: string;
}

/** A reference for the printable element and the function that prints it. */
export function usePrintArea({ landscape, marginMm, documentTitle }: UsePrintAreaOptions = {}) {
  const ref = useRef<HTMLDivElement>(null);
  const pageStyle = useMemo(() => printAreaPageStyle({ landscape, marginMm }), [landscape, marginMm]);
  const print = platform.usePrint({ contentRef: ref, documentTitle, pageStyle });
  return { ref, print };
}
