import { keepPreviousData, queryOptions, skipToken } from '@tanstack/react-query';
import { apiClient, normalizePage, type Page } from '@shell/api';
import type { ListValues } from '@shell/lists';
import { applicationKeys } from './keys';
import { tabOf, type Registration, type RegistrationState } from './registration-types';

/** Trims the text filters and drops empty ones before they reach the address of the call. */
export function sentFilters(applied: ListValues | null): ListValues | null {
  if (applied === null) return null;
  const out: ListValues = {};
  for (const [key, value] of Object.entries(applied)) {
    const sent = typeof value === 'string' ? value.trim() : value;
    if (sent === '' || sent === undefined || sent === null) continue;
    out[key] = sent;
  }
  return out;
}

/** One tab's page; the previous page stays on screen while the next loads. */
export function registrationsQueryOptions(
  state: RegistrationState,
  companyId: unknown,
  applied: ListValues | null,
) {
  const params = sentFilters(applied);
  return queryOptions<Page<Registration>>({
    queryKey: [...applicationKeys.registrationList(state), companyId, params],
    queryFn:
      params === null
        ? skipToken
        : async ({ signal }) => {
            const response = await apiClient.get<unknown>(tabOf(state).requestUrl, {
              params: { ...params, id: companyId },
              signal,
            });
            return normalizePage<Registration>(response.data);
          },
    placeholderData: keepPreviousData,
  });
}
