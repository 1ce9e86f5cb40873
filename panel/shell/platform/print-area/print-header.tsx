import { useInstitutionPrintInfo } from './institution';

export interface PrintHeaderProps {
  /** Show the institution's stamp on the right. */
  showStamp?: boolean;
}

/** The institution's logo and name, and optionally its stamp. */
export function PrintHeader({ showStamp = false }: PrintHeaderProps) {
  const { name, logo, stamp } = useInstitutionPrintInfo();
  return (
    <header className="mb-6 flex items-center justify-between gap-6">
      <div className="flex items-center gap-4">
        {logo ? <img src={logo} alt="Logo" width={200} className="h-auto w-[200px] object-contain" /> : null}
        {name ? <p className="text-base font-semibold">{name}</p> : null}
      </div>
      {showStamp && stamp ? (
        <img src={stamp} alt="Kaşe" height={100} className="h-[100px] w-auto object-contain" />
      ) : null}
    </header>
  );
}
