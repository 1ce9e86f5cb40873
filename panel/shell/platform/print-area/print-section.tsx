import type { ReactNode } from 'react';

export interface PrintSectionProps {
  title: ReactNode;
  children: ReactNode;
}

/** A titled part of a printout, kept whole across page breaks. */
export function PrintSection({ title, children }: PrintSectionProps) {
  return (
    <section className="mb-4 [break-inside:avoid]">
      <h2 className="mb-2 border-b border-zinc-400 pb-1 font-bold">{title}</h2>
      {children}
    </section>
  );
}
