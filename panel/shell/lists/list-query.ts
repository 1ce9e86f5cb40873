import { keepPreviousData, queryOptions, skipToken, type QueryKey } from '@tanstack/react-query';
import type { AxiosInstance } from 'axios';
import { apiClient, normalizePage, type Page } from '@shell/api';
import type { ListValues } from './list-state';

/** The applied values without null and absent entries, as they appear in cache keys. */
export function compactParams(values: ListValues | null): Record<string, unknown> | null {
  if (values === null) return null;
  const out: Record<string, unknown> = {};
  for (const [key, value] of Object.entries(values)) {
    if (value !== null && value !== undefined) out[key] = value;
  }
  return out;
}

/** [module namespace, list name, company id, applied parameters]: the cache key of every module list. */
export function listQueryKey(
  namespace: string,
  name: string,
  companyId: unknown,
  applied: ListValues | null,
  ...extra: unknown[]
): QueryKey {
  return [namespace, name, companyId, compactParams(applied), ...extra];
}

export interface ListQueryInput {
  namespace: string;
  name: string;
  path: string;
  companyId: unknown;
  applied: ListValues | null;
  /** The key the endpoint names the institution with. */
  companyKey?: string;
  client?: AxiosInstance;
  /** Part of the key only: a report's run counter. */
  runCount?: number;
}

/**
 * Query options of a paged list: sends the institution and the applied values, keeps the previous page on
 * screen while the next one loads, and abandons the request when the parameters change.
 */
export function listQueryOptions<T>(input: ListQueryInput) {
  const extra = input.runCount === undefined ? [] : [input.runCount];
  const client = input.client ?? apiClient;
  return queryOptions<Page<T>>({
    queryKey: listQueryKey(input.namespace, input.name, input.companyId, input.applied, ...extra),
    queryFn:
      input.applied === null
        ? skipToken
        : async ({ signal }) => {
            const params = { [input.companyKey ?? 'company_id']: input.companyId, ...input.applied };
            const response = await client.get<unknown>(input.path, { params, signal });
            return normalizePage<T>(response.data);
          },
    placeholderData: keepPreviousData,
    ...(input.runCount === undefined ? {} : { staleTime: Infinity }),
  });
}
