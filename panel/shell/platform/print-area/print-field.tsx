import type { ReactNode } from 'react';

export interface PrintFieldProps {
  label: ReactNode;
  value: ReactNode;
}

/** "Label value", the label in bold. */
export function PrintField({ label, value }: PrintFieldProps) {
  return (
    <p>
      <span className="font-bold">{label}</span> {value}
    </p>
  );
}
