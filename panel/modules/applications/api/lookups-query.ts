import { queryOptions, useQuery } from '@tanstack/react-query';
import { apiClient } from '@shell/api';
import {
  asRows,
  classLookupKeys,
  classLookupOptions,
  type ClassLookupName,
  type LookupRow,
} from '@shell/class-choice';
import { useCompanyScope } from '@shell/session';

export type { LookupRow };

const FIVE_MINUTES = 300_000;

type PaymentLookupName = 'paymentMethods' | 'installments';
export type LookupName = ClassLookupName | PaymentLookupName;

const PATHS: Record<PaymentLookupName, string> = {
  paymentMethods: '/paymentmethod/list',
  installments: '/paymentinstallment/list',
};

const isClassLookup = (name: LookupName): name is ClassLookupName =>
  name === 'classes' || name === 'classBranches' || name === 'periods';

/** One institution lookup, cached five minutes; a 403 on it stays silent. */
export function lookupOptions(name: LookupName, companyId: unknown) {
  if (isClassLookup(name)) return classLookupOptions(name, companyId);
  return queryOptions({
    queryKey: classLookupKeys.scoped(name, companyId),
    queryFn: async ({ signal }) =>
      asRows((await apiClient.get<unknown>(PATHS[name], { params: { company_id: companyId }, signal })).data),
    staleTime: FIVE_MINUTES,
    meta: { silentStatus: [403] },
  });
}

export function useLookup(name: LookupName, enabled = true) {
  const { companyId } = useCompanyScope();
  const query = useQuery({ ...lookupOptions(name, companyId), enabled });
  return { rows: query.data ?? [], isLoading: query.isLoading, isSuccess: query.isSuccess };
}
