import { queryOptions, useQuery } from '@tanstack/react-query';
import { apiClient } from '@shell/api';
import { useCompanyScope } from '@shell/session';
import { applicationKeys } from './keys';

export interface LookupRow {
  id: number;
  name?: string;
  classes_id?: number | string;
  is_active?: boolean;
  number_of_installments?: number;
  [key: string]: unknown;
}

const FIVE_MINUTES = 300_000;

function asRows(body: unknown): LookupRow[] {
  if (Array.isArray(body)) return body as LookupRow[];
  const results = (body as { results?: unknown } | null)?.results;
  return Array.isArray(results) ? (results as LookupRow[]) : [];
}

export type LookupName = 'classes' | 'classBranches' | 'periods' | 'paymentMethods' | 'installments';

const PATHS: Record<LookupName, string> = {
  classes: '/classes/list',
  classBranches: '/classesBranch/list',
  periods: '/periods/list',
  paymentMethods: '/paymentmethod/list',
  installments: '/paymentinstallment/list',
};

/** One institution lookup, cached five minutes; a 403 on it stays silent. */
export function lookupOptions(name: LookupName, companyId: unknown) {
  return queryOptions({
    queryKey: applicationKeys.lookup(name, companyId),
    queryFn: async ({ signal }) =>
      asRows((await apiClient.get<unknown>(PATHS[name], { params: { company_id: companyId }, signal })).data),
    staleTime: FIVE_MINUTES,
    meta: { silentKinds: ['forbidden'] },
  });
}

export function useLookup(name: LookupName, enabled = true) {
  const { companyId } = useCompanyScope();
  const query = useQuery({ ...lookupOptions(name, companyId), enabled });
  return { rows: query.data ?? [], isLoading: query.isLoading, isSuccess: query.isSuccess };
}
