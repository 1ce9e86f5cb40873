import { queryOptions, useMutation, useQueryClient } from '@tanstack/react-query';
import { apiClient, normalizePage, type Page } from '@shell/api';
import { listQueryOptions, type ListValues } from '@shell/lists';
import { useCompanyScope } from '@shell/session';
import { markBalancesStale, toKurus } from '@modules/finance-accounts';

export const CURRENT_ACCOUNTS_NAMESPACE = 'current-accounts';

export interface CurrentAccount {
  id: number;
  unique_id?: string | null;
  is_company?: boolean;
  name?: string;
  surname?: string;
  company_name?: string;
  tax_office?: string;
  tax_number?: string | number;
  identity?: string | number;
  phone?: string | number;
  email?: string;
  address?: string;
  description?: string;
  bakiye?: number | string;
}

export type MovementType = 'Gelir' | 'Gider';

export interface Movement {
  id: number;
  account_id: string;
  type: MovementType;
  method_id: number;
  method_name?: string;
  bank_id?: string | null;
  cash_id?: string | null;
  price: number | string;
  transaction_date?: string;
  expiration_date?: string | null;
  description?: string;
}

export type LinkKind = 'student' | 'staff' | null;

/** "S…" is an account of a student registration, "P…" one of a staff member (after trimming); others are free. */
export function linkOf(code: unknown): LinkKind {
  const text = typeof code === 'string' ? code.trim() : '';
  if (text.startsWith('S')) return 'student';
  if (text.startsWith('P')) return 'staff';
  return null;
}

export function linkBadge(code: unknown): string | null {
  const link = linkOf(code);
  return link === 'student' ? 'Öğrenci' : link === 'staff' ? 'Personel' : null;
}

export function displayName(account: CurrentAccount): string {
  if (account.is_company) return account.company_name ?? '';
  return [account.name ?? '', account.surname ?? ''].join(' ').trim();
}

export function identityOf(account: CurrentAccount): string {
  return String((account.is_company ? account.tax_number : account.identity) ?? '');
}

/** "Ayşe Nur Yılmaz" is Ayşe Nur / Yılmaz: the last word is the surname. */
export function splitFullName(full: string): { name: string; surname: string } {
  const words = full.trim().split(/\s+/).filter(Boolean);
  if (words.length < 2) return { name: words[0] ?? '', surname: '' };
  return { name: words.slice(0, -1).join(' '), surname: words[words.length - 1] ?? '' };
}

export const digitsOf = (value: unknown): string => String(value ?? '').replace(/\D/g, '');

export interface AccountSummary {
  alacak: number;
  borc: number;
  bakiye: number;
  arrow: 'up' | 'down' | null;
  tone: 'success' | 'danger' | 'primary';
}

/** Alacak = gelir, Borç = gider, Bakiye = their difference; the arrow only when both totals are present. */
export function accountSummary(gelir: unknown, gider: unknown): AccountSummary {
  const income = toKurus(gelir);
  const expense = toKurus(gider);
  const bakiye = income - expense;
  const both = income !== 0 && expense !== 0;
  return {
    alacak: income / 100,
    borc: expense / 100,
    bakiye: bakiye / 100,
    arrow: both ? (bakiye > 0 ? 'up' : 'down') : null,
    tone: both ? (bakiye > 0 ? 'success' : 'danger') : 'primary',
  };
}

/** "Banka" for a movement on a bank account, "Kasa" on a register, both run together when it names both. */
export function kbLabel(row: Pick<Movement, 'bank_id' | 'cash_id'>): string {
  return `${row.bank_id ? 'Banka' : ''}${row.cash_id ? 'Kasa' : ''}`;
}

export const movementName = (type: MovementType) => (type === 'Gelir' ? 'Ödeme' : 'Tahsilat');
export const verbPhrase = (type: MovementType) => (type === 'Gelir' ? 'ödeme yapma' : 'tahsilat yapma');

export type MovementKind = 'payment' | 'collection' | 'credit' | 'debit';

export interface MovementKindSpec {
  menu: string;
  title: string;
  type: MovementType;
  path: string;
  description: string;
  success: string;
}

export const MOVEMENT_KINDS: Record<MovementKind, MovementKindSpec> = {
  payment: {
    menu: 'Ödeme Yap',
    title: 'Ödeme Oluştur',
    type: 'Gelir',
    path: '/current-accounts/activities/create',
    description: '',
    success: `Cari hesap için ${verbPhrase('Gelir')} işlemi başarıyla oluşturuldu.`,
  },
  collection: {
    menu: 'Tahsilat Yap',
    title: 'Tahsilat Oluştur',
    type: 'Gider',
    path: '/current-accounts/activities/create',
    description: '',
    success: `Cari hesap için ${verbPhrase('Gider')} işlemi başarıyla oluşturuldu.`,
  },
  credit: {
    menu: 'Cariyi Alacaklandır',
    title: 'Cariyi Alacaklandır',
    type: 'Gelir',
    path: '/current-accounts/activities/payee-debit',
    description: 'Cariyi Alacaklandırma',
    success: 'Cari alacaklandırma başarıyla tamamlandı.',
  },
  debit: {
    menu: 'Cariyi Borçlandır',
    title: 'Cariyi Borçlandır',
    type: 'Gider',
    path: '/current-accounts/activities/payee-debit',
    description: 'Cariyi Borçlandırma',
    success: 'Cari borçlandırma başarıyla tamamlandı.',
  },
};

export interface MovementValues {
  price: number | null;
  transaction_date: string;
  method_id: string;
  bank_id: string;
  cash_id: string;
  expiration_date: string;
  description: string;
}

export function movementCreateBody(kind: MovementKind, values: MovementValues, account: CurrentAccount) {
  return {
    type: MOVEMENT_KINDS[kind].type,
    method_id: Number(values.method_id),
    bank_id: values.bank_id,
    cash_id: values.cash_id,
    description: values.description,
    price: values.price ?? 0,
    transaction_date: values.transaction_date,
    expiration_date: values.expiration_date,
    account_id: String(account.unique_id ?? '').trim(),
  };
}

export function movementValuesOf(row: Movement): MovementValues {
  return {
    price: toKurus(row.price) / 100,
    transaction_date: String(row.transaction_date ?? '').slice(0, 10),
    method_id: String(row.method_id ?? ''),
    bank_id: row.bank_id ?? '',
    cash_id: row.cash_id ?? '',
    expiration_date: String(row.expiration_date ?? '').slice(0, 10),
    description: row.description ?? '',
  };
}

/** The edit body, or null when nothing was changed (then no call is made). */
export function movementUpdateBody(values: MovementValues, row: Movement, changed: ReadonlySet<string>) {
  if (changed.size === 0) return null;
  const stored = movementValuesOf(row);
  const pick = <K extends keyof MovementValues>(key: K) => (changed.has(key) ? values[key] : stored[key]);
  const accounts = changed.has('method_id') || changed.has('bank_id') || changed.has('cash_id');
  return {
    type: row.type,
    id: row.id,
    account_id: row.account_id,
    method_id: Number(pick('method_id')),
    description: pick('description'),
    price: pick('price') ?? 0,
    transaction_date: pick('transaction_date'),
    bank_id: accounts ? values.bank_id : stored.bank_id,
    cash_id: accounts ? values.cash_id : stored.cash_id,
    expiration_date:
      accounts || changed.has('expiration_date') ? values.expiration_date : stored.expiration_date,
  };
}

export type AccountKind = 'Personal' | 'Corporate';
export type LinkChoice = 'staff' | 'student' | 'other';

export interface AccountValues {
  isCompany: AccountKind;
  link: LinkChoice;
  unique_id: string;
  name: string;
  surname: string;
  company_name: string;
  identity: string;
  tax_office: string;
  tax_number: string;
  phone: string;
  email: string;
  address: string;
  description: string;
}

export const emptyAccount = (
  isCompany: AccountKind = 'Personal',
  link: LinkChoice = 'other',
): AccountValues => ({
  isCompany,
  link,
  unique_id: '',
  name: '',
  surname: '',
  company_name: '',
  identity: '',
  tax_office: '',
  tax_number: '',
  phone: '',
  email: '',
  address: '',
  description: '',
});

/**
 * The create body. Identity, tax number and phone go as digit strings, so a tax number that begins with 0
 * keeps its ten digits.
 */
export function accountCreateBody(values: AccountValues) {
  const corporate = values.isCompany === 'Corporate';
  return {
    isCompany: values.isCompany,
    is_company: corporate,
    unique_id: corporate || values.link === 'other' ? '' : values.unique_id,
    name: corporate ? '' : values.name.trim(),
    surname: corporate ? '' : values.surname.trim(),
    company_name: corporate ? values.company_name.trim() : '',
    identity: corporate ? '' : digitsOf(values.identity),
    tax_office: corporate ? values.tax_office.trim() : '',
    tax_number: corporate ? digitsOf(values.tax_number) : '',
    phone: digitsOf(values.phone),
    email: values.email.trim(),
    address: values.address.trim(),
    description: values.description.trim(),
  };
}

export function accountValuesOf(row: CurrentAccount): AccountValues {
  return {
    ...emptyAccount(row.is_company ? 'Corporate' : 'Personal'),
    unique_id: String(row.unique_id ?? ''),
    name: row.name ?? '',
    surname: row.surname ?? '',
    company_name: row.company_name ?? '',
    identity: String(row.identity ?? ''),
    tax_office: row.tax_office ?? '',
    tax_number: String(row.tax_number ?? ''),
    phone: String(row.phone ?? ''),
    email: row.email ?? '',
    address: row.address ?? '',
    description: row.description ?? '',
  };
}

const EDITABLE = [
  'name',
  'surname',
  'company_name',
  'identity',
  'tax_office',
  'tax_number',
  'phone',
  'email',
  'address',
  'description',
] as const;

/** The update body: each field from the form when the user edited it, else the stored value. */
export function accountUpdateBody(values: AccountValues, row: CurrentAccount, changed: ReadonlySet<string>) {
  const stored = accountValuesOf(row);
  const body: Record<string, unknown> = { isCompany: stored.isCompany, id: row.id };
  for (const key of EDITABLE) {
    const value = changed.has(key) ? values[key] : stored[key];
    body[key] = key === 'phone' || key === 'identity' || key === 'tax_number' ? digitsOf(value) : value;
  }
  return body;
}

// --- calls ---

export function accountsQuery(companyId: unknown, applied: ListValues | null) {
  return listQueryOptions<CurrentAccount>({
    namespace: CURRENT_ACCOUNTS_NAMESPACE,
    name: 'list',
    path: '/current-accounts/list',
    companyId,
    applied,
  });
}

export function accountQuery(id: string, companyId: unknown) {
  return queryOptions({
    queryKey: [CURRENT_ACCOUNTS_NAMESPACE, 'detail', id, companyId],
    queryFn: async ({ signal }) => {
      const body = (
        await apiClient.post<{ results?: CurrentAccount | null }>(
          '/current-accounts/detail/list',
          { current_account_id: id, company_id: companyId },
          { signal },
        )
      ).data;
      const account = body?.results;
      return account && typeof account === 'object' && 'id' in account ? account : null;
    },
  });
}

export interface Movements {
  page: Page<Movement>;
  gelir?: number | string;
  gider?: number | string;
}

export function movementsQuery(id: string, companyId: unknown, page: number, limit: number) {
  return queryOptions({
    queryKey: [CURRENT_ACCOUNTS_NAMESPACE, 'movements', id, companyId, page, limit],
    queryFn: async ({ signal }): Promise<Movements> => {
      const body = (
        await apiClient.post<Record<string, unknown>>(
          '/current-accounts/activities/detail/list',
          { params: { page, limit, sortBy: '', search: '', account_id: id, company_id: companyId } },
          { signal },
        )
      ).data;
      const results = (body?.results ?? {}) as { activities?: Movement[]; gelir?: number; gider?: number };
      return {
        page: normalizePage<Movement>({ ...body, results: results.activities ?? [] }),
        gelir: results.gelir,
        gider: results.gider,
      };
    },
  });
}

export interface EmployeeOption {
  value: string;
  label: string;
  record: {
    unique_id?: string;
    name?: string;
    surname?: string;
    identity?: string;
    phone?: string;
    email?: string;
    address?: string;
  };
}

export function employeesLookupQuery(companyId: unknown) {
  return queryOptions({
    queryKey: [CURRENT_ACCOUNTS_NAMESPACE, 'employees', companyId],
    queryFn: async ({ signal }) => {
      const body = (
        await apiClient.get<unknown>('/employees/list', {
          params: { company_id: companyId, page: 1, limit: 1000 },
          signal,
        })
      ).data;
      return normalizePage<EmployeeOption['record']>(body)
        .results.filter((row) => row.unique_id)
        .map((row): EmployeeOption => ({
          value: String(row.unique_id),
          label: [row.name, row.surname, row.identity].filter(Boolean).join(' '),
          record: row,
        }));
    },
    staleTime: 300_000,
    meta: { silentKinds: ['forbidden'] },
  });
}

/**
 * A change of an account or a movement: the account lists reload; a movement also marks the bank and cash
 * figures stale, since their balances moved.
 */
export function useCurrentAccountChange<I>(path: string, body: (input: I) => object, movement = false) {
  const { companyId } = useCompanyScope();
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: async (input: I) =>
      (
        await apiClient.post<{ id?: number; message?: string }>(path, {
          ...body(input),
          company_id: companyId,
        })
      ).data,
    onSuccess: async () => {
      if (movement) await markBalancesStale(queryClient);
      await queryClient.invalidateQueries({ queryKey: [CURRENT_ACCOUNTS_NAMESPACE] });
    },
  });
}
