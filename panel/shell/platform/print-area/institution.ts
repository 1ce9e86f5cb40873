import { useSession } from '../../session';

export interface InstitutionPrintInfo {
  name: string | null;
  logo: string | null;
  stamp: string | null;
}

const present = (value: unknown) => (typeof value === 'string' && value.trim() !== '' ? value.trim() : null);

/** The signed-in institution's name, logo and stamp; blank values count as absent. */
export function useInstitutionPrintInfo(): InstitutionPrintInfo {
  const company = useSession().user?.company;
  return {
    name: present(company?.company_name),
    logo: present(company?.logo),
    stamp: present(company?.stamp),
  };
}
