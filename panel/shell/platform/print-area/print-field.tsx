import type { ReactNode } from 'react';

export interface PrintFieldProps {
  label: ReactNode;
  value: ReactNode;
  /** A bordered box with the value under its label (for amounts and other figures that stand out). */
  boxed?: boolean;
}

/** "Label value", the label in bold. */
export function PrintField({ label, value, boxed = false }: PrintFieldProps) {
  if (boxed) {
    return (
      <div className="rounded border border-zinc-400 px-3 py-2 [break-inside:avoid]">
        <span className="font-bold">{label}</span> <span className="mt-1 block text-base">{value}</span>
      </div>
    );
  }
  return (
    <p>
      <span className="font-bold">{label}</span> {value}
    </p>
  );
}
