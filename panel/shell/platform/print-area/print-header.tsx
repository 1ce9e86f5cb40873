import { useInstitutionPrintInfo } from './institution';

export interface PrintHeaderProps {
  /** Show the institution's stamp on the right. */
  showStamp?: boolean;
  /** Show the institution's logo (default on); a letterhead of the name alone turns it off. */
  showLogo?: boolean;
}

/** The institution's logo and name, and optionally its stamp. */
export function PrintHeader({ showStamp = false, showLogo = true }: PrintHeaderProps) {
  const { name, logo, stamp } = useInstitutionPrintInfo();
  return (
    <header className="mb-6 flex items-center justify-between gap-6 border-b-2 border-zinc-800 pb-3">
      <div className="flex items-center gap-4">
        {showLogo && logo ? (
          <img src={logo} alt="Logo" width={200} className="h-auto w-[200px] object-contain" />
        ) : null}
        {name ? <p className="text-lg font-bold">{name}</p> : null}
      </div>
      {showStamp && stamp ? (
        <img src={stamp} alt="Kaşe" height={100} className="h-[100px] w-auto object-contain" />
      ) : null}
    </header>
  );
}
