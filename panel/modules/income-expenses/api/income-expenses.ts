import { queryOptions, useMutation, useQueryClient } from '@tanstack/react-query';
import { apiClient } from '@shell/api';
import { listQueryOptions, type ListValues } from '@shell/lists';
import { useCompanyScope } from '@shell/session';
import { reloadAccounts } from '@modules/finance-accounts';
import { unchangedValueOf } from './turkish-time';

export const INCOME_NAMESPACE = 'income-expenses';

export interface IncomeExpenseType {
  id: number;
  type: 'Gelir' | 'Gider';
  type_name: string;
  created_at?: string;
  updated_at?: string;
}

export interface IncomeExpenseEntry {
  id: number;
  type_id: number;
  type_infos?: { type?: string; type_name?: string } | null;
  description: string;
  price: number | string;
  transaction_date: string;
  bank_id?: string | null;
  cash_id?: string | null;
  updated_at?: string;
}

export interface EntryValues {
  type_id: string;
  cash_bank: '' | 'cash' | 'bank';
  bank_id: string;
  cash_id: string;
  transaction_date: string;
  price: number | null;
  description: string;
}

export function typesQuery(companyId: unknown) {
  return queryOptions({
    queryKey: [INCOME_NAMESPACE, 'types', companyId],
    queryFn: async ({ signal }) => {
      const body = (
        await apiClient.get<unknown>('/incomeExpenses/type/list', {
          params: { company_id: companyId },
          signal,
        })
      ).data;
      return (Array.isArray(body) ? body : []) as IncomeExpenseType[];
    },
  });
}

export function entriesQuery(companyId: unknown, applied: ListValues | null) {
  return listQueryOptions<IncomeExpenseEntry>({
    namespace: INCOME_NAMESPACE,
    name: 'entries',
    path: '/incomeExpenses/list',
    companyId,
    // An emptied filter sends nothing.
    applied:
      applied === null
        ? null
        : Object.fromEntries(Object.entries(applied).filter(([, value]) => value !== '' && value !== null)),
  });
}

export function entryBody(values: EntryValues) {
  return {
    type_id: Number(values.type_id),
    cash_bank: values.cash_bank,
    description: values.description,
    transaction_date: values.transaction_date,
    bank_id: values.cash_bank === 'bank' ? values.bank_id : '',
    cash_id: values.cash_bank === 'cash' ? values.cash_id : '',
    price: values.price,
  };
}

/**
 * The update body: the entry as loaded, the description and account kind from the form, the other fields from
 * the form when edited, else as stored; an unedited time goes back as the stored instant plus three hours.
 */
export function entryUpdateBody(values: EntryValues, row: IncomeExpenseEntry, changed: ReadonlySet<string>) {
  const pick = <K extends keyof EntryValues>(key: K, stored: unknown) =>
    changed.has(key) ? values[key] : stored;
  const kindChanged = changed.has('cash_bank');
  return {
    ...row,
    description: values.description,
    cash_bank: values.cash_bank,
    type_id: Number(pick('type_id', row.type_id)),
    price: pick('price', Number(row.price)),
    bank_id: values.cash_bank === 'bank' ? (kindChanged ? values.bank_id : pick('bank_id', row.bank_id)) : '',
    cash_id: values.cash_bank === 'cash' ? (kindChanged ? values.cash_id : pick('cash_id', row.cash_id)) : '',
    transaction_date: changed.has('transaction_date')
      ? values.transaction_date
      : unchangedValueOf(row.transaction_date),
  };
}

/** Any change reloads every income and expense list and the bank and cash data. */
export function useIncomeChange<V>(path: string, body: (values: V) => object) {
  const { companyId } = useCompanyScope();
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: async (values: V) =>
      (await apiClient.post<unknown>(path, { ...body(values), company_id: companyId })).data,
    onSuccess: async () => {
      await reloadAccounts(queryClient);
      await queryClient.invalidateQueries({ queryKey: [INCOME_NAMESPACE] });
    },
  });
}
