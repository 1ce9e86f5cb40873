import type { ReactNode } from 'react';
import { cn } from '../../ui';
import { useInstitutionPrintInfo } from './institution';

export interface PrintSignatureMark {
  /** What goes in the space: "İMZA", "KAŞE". */
  label: ReactNode;
  /** Shown in the space instead of leaving it blank (the institution's stamp). */
  content?: ReactNode;
}

export interface PrintSignatureBoxProps {
  title: ReactNode;
  /** Lines under the title: the signer's name. */
  lines?: readonly ReactNode[];
  /** Spaces side by side to sign or stamp in; one blank space when none are given. */
  marks?: readonly PrintSignatureMark[];
  align?: 'left' | 'center';
  className?: string;
}

/** A bordered box to sign in: a title, the signer, and the spaces for the signature and stamp. */
export function PrintSignatureBox({
  title,
  lines = [],
  marks,
  align = 'left',
  className,
}: PrintSignatureBoxProps) {
  const spaces = marks ?? [{ label: null }];
  return (
    <div
      data-print-signature=""
      className={cn(
        'flex flex-col gap-1 rounded border border-zinc-400 p-3 [break-inside:avoid]',
        align === 'center' && 'items-stretch text-center',
        className,
      )}
    >
      <p className="font-bold">{title}</p>
      {lines.map((line, index) => (
        <p key={index}>{line}</p>
      ))}
      <div className="flex gap-3">
        {spaces.map((mark, index) => (
          <div key={index} className="flex min-w-0 flex-1 flex-col gap-1">
            {mark.label ? <p className="text-xs font-semibold">{mark.label}</p> : null}
            <div
              className={cn(
                'flex min-h-[100px] items-center',
                align === 'center' ? 'justify-center' : 'justify-start',
                !mark.content && 'border-b border-dashed border-zinc-400',
              )}
            >
              {mark.content}
            </div>
          </div>
        ))}
      </div>
    </div>
  );
}

/** The institution's stamp (100 pixels high), or nothing when it has none. */
export function PrintStamp() {
  const { stamp } = useInstitutionPrintInfo();
  return stamp ? (
    <img src={stamp} alt="Kaşe" height={100} className="h-[100px] w-auto object-contain" />
  ) : null;
}

export interface PrintSignatureEntry {
  label: ReactNode;
  name?: ReactNode;
}

export interface PrintSignaturesProps {
  entries?: readonly PrintSignatureEntry[];
  /** The institution's stamp as the right-hand entry (default on). */
  companyStamp?: boolean;
}

/** Signature boxes in a row; the right-hand one is the institution's stamp and signature unless turned off. */
export function PrintSignatures({ entries = [], companyStamp = true }: PrintSignaturesProps) {
  const { stamp } = useInstitutionPrintInfo();
  return (
    <div className="my-6 grid grid-cols-2 gap-8 [break-inside:avoid]">
      {entries.map((entry, index) => (
        <PrintSignatureBox key={index} title={entry.label} lines={entry.name ? [entry.name] : []} />
      ))}
      {companyStamp ? (
        <PrintSignatureBox
          className="col-start-2"
          title="Firma Kaşe ve İmza:"
          marks={[{ label: null, content: stamp ? <PrintStamp /> : undefined }]}
        />
      ) : null}
    </div>
  );
}
