import { useMutation, useQueryClient } from '@tanstack/react-query';
import { apiClient } from '@shell/api';
import { listQueryOptions, type ListValues } from '@shell/lists';
import { useCompanyScope } from '@shell/session';
import { accountTypeOf, markBalancesStale, plainAmountText } from '@modules/finance-accounts';

export const TRANSFER_NAMESPACE = 'transfer';

export interface TransferRow {
  id: number;
  source: string;
  target: string;
  price: number | string;
  description?: string | null;
  created_at?: string;
  source_bank_infos?: { account_name?: string } | null;
  source_cash_infos?: { name?: string } | null;
  target_bank_infos?: { account_name?: string } | null;
  target_cash_infos?: { name?: string } | null;
}

export type SideKind = '' | 'banka' | 'kasa';

export interface TransferValues {
  source: SideKind;
  source_id: string;
  target: SideKind;
  target_id: string;
  price: number | null;
  description: string;
}

/** A side's label: its key, the separator, and the bank account's or register's name. */
export function sideLabel(row: TransferRow, side: 'source' | 'target', separator = ' - '): string {
  const key = row[side];
  const name =
    accountTypeOf(key) === 'bank' ? row[`${side}_bank_infos`]?.account_name : row[`${side}_cash_infos`]?.name;
  return `${key}${separator}${name ?? ''}`;
}

export function sideKindOf(key: string): SideKind {
  if (!key) return '';
  return accountTypeOf(key) === 'bank' ? 'banka' : 'kasa';
}

/** The create body: the amount as the plain text the input holds ("250.50"), not as a number. */
export function createBody(values: TransferValues) {
  return {
    description: values.description,
    price: plainAmountText(values.price ?? 0),
    target_id: values.target_id,
    source_id: values.source_id,
    target: values.target,
    source: values.source,
  };
}

/** The update body: description and amount from the form when edited, else the stored ones (a number). */
export function updateBody(values: TransferValues, row: TransferRow, changed: ReadonlySet<string>) {
  return {
    description: changed.has('description') ? values.description : (row.description ?? ''),
    price: changed.has('price') ? plainAmountText(values.price ?? 0) : Number(row.price),
    source: values.source,
    target: values.target,
    source_id: values.source_id,
    target_id: values.target_id,
    id: row.id,
  };
}

export function transfersQuery(companyId: unknown, applied: ListValues | null) {
  return listQueryOptions<TransferRow>({
    namespace: TRANSFER_NAMESPACE,
    name: 'list',
    path: '/transfers/list',
    companyId,
    applied,
  });
}

/** A transfer change reloads the transfers and marks every balance stale. */
export function useTransferChange<V>(path: string, body: (values: V) => object) {
  const { companyId } = useCompanyScope();
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: async (values: V) =>
      (await apiClient.post<unknown>(path, { ...body(values), company_id: companyId })).data,
    onSuccess: async () => {
      await markBalancesStale(queryClient);
      await queryClient.invalidateQueries({ queryKey: [TRANSFER_NAMESPACE] });
    },
  });
}
