import type { ReactNode } from 'react';

export function PrintTitle({ children }: { children: ReactNode }) {
  return <h1 className="mb-4 text-center text-lg font-bold">{children}</h1>;
}
