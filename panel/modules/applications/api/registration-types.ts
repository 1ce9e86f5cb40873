export type Id = number | string;

export interface NamedRef {
  id?: Id;
  name?: string;
  is_active?: boolean;
}

/** A registration as the service sends it; any field may be absent or null. */
export interface Registration {
  id: number;
  unique_id?: Id | null;
  registration_application_id?: Id | null;
  identity?: string | number | null;
  name_lastname?: string | null;
  date_of_birth?: string | null;
  email?: string | null;
  phone?: string | null;
  scholl?: string | null;
  parent_identity?: string | null;
  parent_name_lastname?: string | null;
  parent_phone?: string | null;
  parent_email?: string | null;
  address?: string | null;
  class?: Id | null;
  classes?: NamedRef | null;
  class_branch?: Id | null;
  classes_branch?: NamedRef | null;
  active_period?: Id | null;
  period?: NamedRef | null;
  registration_fee?: number | string | null;
  payment_method?: NamedRef | Id | null;
  payment_installment?: Id | null;
  registration_installment?: { id?: Id; number_of_installments?: number } | null;
  monthly_date?: number | string | null;
  installment_maturity_range?: number | string | null;
  first_installment_date?: string | null;
  created_at?: string | null;
  notes?: string | null;
  account_info?: unknown;
  notification_permission?: boolean | null;
}

export type RegistrationState = 'pre' | 'certain' | 'deleted';

export interface RegistrationTab {
  key: RegistrationState;
  name: string;
  requestUrl: string;
}

export const REGISTRATION_TABS: readonly RegistrationTab[] = [
  { key: 'pre', name: 'Ön Kayıt', requestUrl: '/registration/pre/list' },
  { key: 'certain', name: 'Kesin Kayıt', requestUrl: '/registration/certain/list' },
  { key: 'deleted', name: 'Silinen Kayıtlar', requestUrl: '/registration/deleted/list' },
];

export function tabOf(key: RegistrationState): RegistrationTab {
  return REGISTRATION_TABS.find((tab) => tab.key === key) ?? REGISTRATION_TABS[1]!;
}
