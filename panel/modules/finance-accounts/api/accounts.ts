import { queryOptions, type QueryClient } from '@tanstack/react-query';
import { apiClient, normalizePage, type Page } from '@shell/api';
import { toKurus } from './money';

/** Every cached register, bank account and ledger lives under this first key part. */
export const ACCOUNTS_NAMESPACE = 'finance-accounts';
const FIVE_MINUTES = 300_000;

export interface CashRow {
  id: number;
  unique_id: string;
  name: string;
  description?: string | null;
  created_at?: string;
  bakiye?: number | string;
}

export interface BankDirectoryRow {
  id: number;
  name: string;
  logo?: string | null;
}

export interface BankRow {
  id: number;
  unique_id: string;
  bank_id: number;
  bank_info?: { name?: string; logo?: string | null } | null;
  account_name: string;
  account_no: string | number;
  bank_branch: string;
  iban: string;
  is_pos?: boolean;
  blockage_day?: number | null;
  created_at?: string;
  bakiye?: number | string;
}

export interface BalanceInfo {
  bakiye?: number | string;
  gelir?: number | string;
  gider?: number | string;
}

export type AccountType = 'cash' | 'bank';

/** A key whose part before the first "-" is "B" is a bank account's; every other key is a register's. */
export function accountTypeOf(key: string): AccountType {
  const dash = key.indexOf('-');
  return dash !== -1 && key.slice(0, dash) === 'B' ? 'bank' : 'cash';
}

/** How pickers and reports name an account: key, " - ", name. */
export function accountLabel(row: CashRow | BankRow): string {
  return `${row.unique_id} - ${'account_name' in row ? row.account_name : row.name}`;
}

function asList<T>(body: unknown): T[] {
  if (Array.isArray(body)) return body as T[];
  const results = (body as { results?: unknown } | null)?.results;
  return Array.isArray(results) ? (results as T[]) : [];
}

export const accountKeys = {
  cashes: (companyId: unknown) => [ACCOUNTS_NAMESPACE, 'cashes', companyId] as const,
  banks: (companyId: unknown) => [ACCOUNTS_NAMESPACE, 'banks', companyId] as const,
  directory: () => [ACCOUNTS_NAMESPACE, 'directory'] as const,
  detail: (type: AccountType, id: unknown, companyId: unknown) =>
    [ACCOUNTS_NAMESPACE, 'detail', type, id, companyId] as const,
  ledger: (type: AccountType, kind: LedgerKind, id: unknown, companyId: unknown, page: number) =>
    [ACCOUNTS_NAMESPACE, 'ledger', type, kind, id, companyId, page] as const,
};

/** The registers of the institution (a lookup of every money form: cached five minutes, a 403 stays silent). */
export function cashesQuery(companyId: unknown) {
  return queryOptions({
    queryKey: accountKeys.cashes(companyId),
    queryFn: async ({ signal }) =>
      asList<CashRow>(
        (await apiClient.get('/cashes/list', { params: { company_id: companyId }, signal })).data,
      ),
    staleTime: FIVE_MINUTES,
    meta: { silentKinds: ['forbidden'] },
  });
}

export function banksQuery(companyId: unknown) {
  return queryOptions({
    queryKey: accountKeys.banks(companyId),
    queryFn: async ({ signal }) =>
      asList<BankRow>(
        (await apiClient.get('/banks/list', { params: { company_id: companyId }, signal })).data,
      ),
    staleTime: FIVE_MINUTES,
    meta: { silentKinds: ['forbidden'] },
  });
}

export function bankDirectoryQuery() {
  return queryOptions({
    queryKey: accountKeys.directory(),
    queryFn: async ({ signal }) =>
      asList<BankDirectoryRow>((await apiClient.get('/banks/all-list', { signal })).data),
    staleTime: FIVE_MINUTES,
  });
}

export interface AccountDetail {
  account: CashRow | BankRow | null;
  balance: BalanceInfo;
}

/** An empty text or an empty object counts as no record. */
function presentObject<T>(value: unknown): T | null {
  if (value === null || typeof value !== 'object' || Object.keys(value).length === 0) return null;
  return value as T;
}

export function accountDetailQuery(type: AccountType, id: string, companyId: unknown) {
  return queryOptions({
    queryKey: accountKeys.detail(type, id, companyId),
    queryFn: async ({ signal }): Promise<AccountDetail> => {
      const path = type === 'bank' ? '/banks/detail' : '/cashes/detail';
      const body = (
        await apiClient.get<Record<string, unknown>>(path, { params: { id, company_id: companyId }, signal })
      ).data;
      return {
        account: presentObject(body?.[type === 'bank' ? 'bank_info' : 'cash_info']),
        balance: presentObject<BalanceInfo>(body?.balance_info) ?? {},
      };
    },
  });
}

export type LedgerKind = 'payments' | 'income-expenses' | 'current-account-activities' | 'transfers';
export const LEDGER_KINDS: readonly LedgerKind[] = [
  'payments',
  'income-expenses',
  'current-account-activities',
  'transfers',
];

export function ledgerPath(type: AccountType, kind: LedgerKind): string {
  const base = type === 'bank' ? '/banks' : '/cashes';
  switch (kind) {
    case 'payments':
      return `${base}/${type === 'bank' ? 'bank' : 'cash'}-transaction/detail`;
    case 'income-expenses':
      return `${base}/income-expenses/detail`;
    case 'current-account-activities':
      return `${base}/currentaccount_activities/detail`;
    case 'transfers':
      return `${base}/transfers/detail`;
  }
}

export type LedgerRow = Record<string, unknown>;

export interface Ledger {
  page: Page<LedgerRow>;
  totalIncome: number;
  totalExpense: number;
  totalBalance: number;
}

/** A ledger answer: the page plus its totals; a first row without an id means an empty ledger. */
export function readLedger(body: unknown): Ledger {
  const raw = (body ?? {}) as Record<string, unknown>;
  let page = normalizePage<LedgerRow>(body);
  const first = page.results[0];
  if (first !== undefined && (first.id === undefined || first.id === null || first.id === '')) {
    page = { ...page, results: [], totalResults: 0, totalPages: 1 };
  }
  const lira = (value: unknown) => toKurus(value) / 100;
  return {
    page,
    totalIncome: lira(raw.totalIncome),
    totalExpense: lira(raw.totalExpense),
    totalBalance: lira(raw.totalBalance),
  };
}

export const LEDGER_PAGE_SIZE = 5;

export function ledgerQuery(
  type: AccountType,
  kind: LedgerKind,
  id: string,
  companyId: unknown,
  page: number,
) {
  return queryOptions({
    queryKey: accountKeys.ledger(type, kind, id, companyId, page),
    queryFn: async ({ signal }) =>
      readLedger(
        (
          await apiClient.get(ledgerPath(type, kind), {
            params: { page, limit: LEDGER_PAGE_SIZE, id, company_id: companyId },
            signal,
          })
        ).data,
      ),
  });
}

/**
 * Marks every cached register, bank account and ledger stale without reloading it: each reloads when next
 * shown. Every change that moves money calls it.
 */
export function markBalancesStale(queryClient: QueryClient) {
  return queryClient.invalidateQueries({ queryKey: [ACCOUNTS_NAMESPACE], refetchType: 'none' });
}

/** Reloads what is on screen now (the page that made the change shows its new figures at once). */
export function reloadAccounts(queryClient: QueryClient) {
  return queryClient.invalidateQueries({ queryKey: [ACCOUNTS_NAMESPACE] });
}
