import { forwardRef, type ReactNode } from 'react';
import { cn } from '../../ui';

export interface PrintAreaProps {
  /** Show the printable element on screen too (it then scrolls sideways when wide). */
  visible?: boolean;
  className?: string;
  children: ReactNode;
}

/**
 * The element a printable page prints: always light, white and padded, hidden on screen unless asked.
 * Contextual alternates stay off: the font's alternate colon and brackets carry no text in a PDF, so
 * "Madde 1: …" would copy and search as "Madde 1 …".
 */
export const PrintArea = forwardRef<HTMLDivElement, PrintAreaProps>(function PrintArea(
  { visible = false, className, children },
  ref,
) {
  return (
    <div className={visible ? 'overflow-x-auto' : 'hidden'} data-print-area-frame="">
      <div
        ref={ref}
        data-print-area=""
        className={cn(
          'bg-white p-10 text-sm text-zinc-900 [color-scheme:light] [font-variant-ligatures:no-contextual]',
          className,
        )}
      >
        {children}
      </div>
    </div>
  );
});
