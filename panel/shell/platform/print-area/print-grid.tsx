import type { ReactNode } from 'react';
import { cn } from '../../ui';

export interface PrintGridProps {
  /** 1 to 4 columns (default 3). */
  columns?: 1 | 2 | 3 | 4;
  children: ReactNode;
}

const columnClasses = { 1: 'grid-cols-1', 2: 'grid-cols-2', 3: 'grid-cols-3', 4: 'grid-cols-4' } as const;

export function PrintGrid({ columns = 3, children }: PrintGridProps) {
  const count = Math.min(4, Math.max(1, Math.trunc(columns))) as 1 | 2 | 3 | 4;
  return <div className={cn('mb-4 grid gap-x-6 gap-y-1.5', columnClasses[count])}>{children}</div>;
}
