import { queryOptions, useQuery } from '@tanstack/react-query';
import { apiClient } from '@shell/api';
import { useCompanyScope } from '@shell/session';
import { bulkKeys } from './keys';

export type LookupRecord = Record<string, unknown>;

const FIVE_MINUTES = 300_000;

function asList(body: unknown): LookupRecord[] {
  if (Array.isArray(body)) return body as LookupRecord[];
  const results = (body as { results?: unknown } | null)?.results;
  return Array.isArray(results) ? (results as LookupRecord[]) : [];
}

export function lookupOptions(
  name: string,
  path: string,
  params: Record<string, unknown>,
  companyId: unknown,
) {
  return queryOptions({
    queryKey: [...bulkKeys.lookup(name, companyId), params],
    queryFn: async ({ signal }) => asList((await apiClient.get<unknown>(path, { params, signal })).data),
    staleTime: FIVE_MINUTES,
    meta: { silentKinds: ['forbidden'] },
  });
}

export interface Lookups {
  classes: LookupRecord[];
  branches: LookupRecord[];
  periods: LookupRecord[];
  paymentMethods: LookupRecord[];
  installments: LookupRecord[];
  banks: LookupRecord[];
  cashes: LookupRecord[];
  students: LookupRecord[];
}

/** The lists the import's select fields are built from, cached for five minutes. */
export function useLookups(kind: 'registration' | 'payments'): { lookups: Lookups; isLoading: boolean } {
  const { companyId } = useCompanyScope();
  const scoped = { company_id: companyId };
  const forRegistration = kind === 'registration';
  const classes = useQuery({
    ...lookupOptions('classes', '/classes/list', scoped, companyId),
    enabled: forRegistration,
  });
  const branches = useQuery({
    ...lookupOptions('branches', '/classesBranch/list', scoped, companyId),
    enabled: forRegistration,
  });
  const periods = useQuery({
    ...lookupOptions('periods', '/periods/list', scoped, companyId),
    enabled: forRegistration,
  });
  const installments = useQuery({
    ...lookupOptions('installments', '/paymentinstallment/list', scoped, companyId),
    enabled: forRegistration,
  });
  const paymentMethods = useQuery(lookupOptions('payment-methods', '/paymentmethod/list', scoped, companyId));
  const banks = useQuery({
    ...lookupOptions('banks', '/banks/list', scoped, companyId),
    enabled: !forRegistration,
  });
  const cashes = useQuery({
    ...lookupOptions('cashes', '/cashes/list', scoped, companyId),
    enabled: !forRegistration,
  });
  const students = useQuery({
    ...lookupOptions(
      'students',
      '/registration/certain/list',
      { id: companyId, page: 1, limit: 1500 },
      companyId,
    ),
    enabled: !forRegistration,
  });
  const all = [classes, branches, periods, installments, paymentMethods, banks, cashes, students];
  return {
    isLoading: all.some((query) => query.isLoading),
    lookups: {
      classes: classes.data ?? [],
      branches: branches.data ?? [],
      periods: periods.data ?? [],
      paymentMethods: paymentMethods.data ?? [],
      installments: installments.data ?? [],
      banks: banks.data ?? [],
      cashes: cashes.data ?? [],
      students: students.data ?? [],
    },
  };
}
