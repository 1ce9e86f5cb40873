import type { ReactNode } from 'react';
import { useInstitutionPrintInfo } from './institution';

export interface PrintSignatureEntry {
  label: ReactNode;
  name?: ReactNode;
}

export interface PrintSignaturesProps {
  entries?: readonly PrintSignatureEntry[];
  /** The institution's stamp as the right-hand entry (default on). */
  companyStamp?: boolean;
}

/** Signature lines; the right-hand one is the institution's stamp and signature unless turned off. */
export function PrintSignatures({ entries = [], companyStamp = true }: PrintSignaturesProps) {
  const { stamp } = useInstitutionPrintInfo();
  return (
    <div className="mt-10 flex items-start justify-between gap-8 [break-inside:avoid]">
      {entries.map((entry, index) => (
        <div key={index} className="flex min-w-40 flex-col gap-1">
          <p className="font-bold">{entry.label}</p>
          {entry.name ? <p>{entry.name}</p> : null}
          <div className="h-16" />
        </div>
      ))}
      {companyStamp ? (
        <div className="ml-auto flex min-w-40 flex-col items-end gap-1">
          <p className="font-bold">Firma Kaşe ve İmza:</p>
          {stamp ? (
            <img src={stamp} alt="Kaşe" className="h-[100px] w-auto object-contain" />
          ) : (
            <div className="h-16" />
          )}
        </div>
      ) : null}
    </div>
  );
}
