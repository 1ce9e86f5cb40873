import { useEffect } from 'react';
import { BRAND } from '../boot/brand';

/** Names the window after the page while it is shown. */
export function useDocumentTitle(title: string): void {
  useEffect(() => {
    document.title = `${title}${BRAND.titleSuffix}`;
  }, [title]);
}
