import { queryOptions, useQuery } from '@tanstack/react-query';
import { apiClient, normalizePage } from '@shell/api';
import { useCompanyScope } from '@shell/session';
import { applicationKeys } from './keys';
import type { Registration } from './registration-types';

export interface StudentOption {
  value: number | string;
  label: string;
  record: Registration;
}

export interface StudentLookupOptions {
  page?: number;
  limit?: number;
  /** Adds " - (<period>)" to the label when the record has a period. */
  withPeriod?: boolean;
  /** Uses `unique_id` as the option value instead of `id`. */
  byUniqueId?: boolean;
}

export const STUDENT_PLACEHOLDER = 'Öğrenci seçin';
export const STUDENT_EMPTY = 'Kişi bulunamadı';

export function studentLookupOptions(companyId: unknown, page = 1, limit = 1500) {
  return queryOptions({
    queryKey: [...applicationKeys.students(companyId), page, limit],
    queryFn: async ({ signal }) => {
      const response = await apiClient.get<unknown>('/registration/certain/list', {
        params: { id: companyId, page, limit },
        signal,
      });
      return normalizePage<Registration>(response.data).results;
    },
    staleTime: 300_000,
    meta: { silentKinds: ['forbidden'] },
  });
}

export function studentOptions(
  records: readonly Registration[],
  options: StudentLookupOptions = {},
): StudentOption[] {
  return records.map((record) => {
    const name = record.name_lastname ?? '';
    const period = record.period?.name;
    return {
      value: options.byUniqueId ? (record.unique_id ?? record.id) : record.id,
      label: options.withPeriod && period ? `${name} - (${period})` : name,
      record,
    };
  });
}

/** The institution's definite registrations as picker options, cached five minutes. */
export function useStudentLookup(options: StudentLookupOptions = {}) {
  const { companyId } = useCompanyScope();
  const query = useQuery(studentLookupOptions(companyId, options.page, options.limit));
  return { options: studentOptions(query.data ?? [], options), isLoading: query.isLoading };
}
