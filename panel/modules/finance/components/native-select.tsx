import { forwardRef, type SelectHTMLAttributes } from 'react';
import { cn } from '@shell/ui';

/** A plain select styled as the shell's inputs, for short fixed lists. */
export const NativeSelect = forwardRef<HTMLSelectElement, SelectHTMLAttributes<HTMLSelectElement>>(
  function NativeSelect({ className, ...props }, ref) {
    return (
      <select
        ref={ref}
        className={cn(
          'h-9 w-full rounded-md border border-app-border bg-app-surface px-2 text-sm text-app-text',
          'focus-visible:outline-2 focus-visible:outline-app-accent disabled:opacity-60',
          className,
        )}
        {...props}
      />
    );
  },
);
