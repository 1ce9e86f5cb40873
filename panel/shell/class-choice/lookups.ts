import { queryOptions, useQuery } from '@tanstack/react-query';
import { apiClient } from '@shell/api';
import { useCompanyScope } from '@shell/session';

export interface LookupRow {
  id: number;
  name?: string;
  classes_id?: number | string;
  /** A branch's class, as the branch list carries it. */
  class?: { id?: number; name?: string } | null;
  is_active?: boolean;
  [key: string]: unknown;
}

export type ClassLookupName = 'classes' | 'classBranches' | 'periods';

const FIVE_MINUTES = 300_000;

const PATHS: Record<ClassLookupName, string> = {
  classes: '/classes/list',
  classBranches: '/classesBranch/list',
  periods: '/periods/list',
};

/** Cache keys of the class, branch and period lookups; changes invalidate through them. */
export const classLookupKeys = {
  all: ['lookups'] as const,
  lookup: (name: ClassLookupName) => ['lookups', name] as const,
  scoped: (name: string, companyId: unknown) => ['lookups', name, companyId] as const,
};

export function asRows(body: unknown): LookupRow[] {
  if (Array.isArray(body)) return body as LookupRow[];
  const results = (body as { results?: unknown } | null)?.results;
  return Array.isArray(results) ? (results as LookupRow[]) : [];
}

/** One institution lookup, cached five minutes; a 403 on it stays silent. */
export function classLookupOptions(name: ClassLookupName, companyId: unknown) {
  return queryOptions({
    queryKey: classLookupKeys.scoped(name, companyId),
    queryFn: async ({ signal }) =>
      asRows((await apiClient.get<unknown>(PATHS[name], { params: { company_id: companyId }, signal })).data),
    staleTime: FIVE_MINUTES,
    meta: { silentStatus: [403] },
  });
}

export function useClassLookup(name: ClassLookupName, enabled = true) {
  const { companyId } = useCompanyScope();
  const query = useQuery({ ...classLookupOptions(name, companyId), enabled });
  return { rows: query.data ?? [], isLoading: query.isLoading, isSuccess: query.isSuccess };
}
