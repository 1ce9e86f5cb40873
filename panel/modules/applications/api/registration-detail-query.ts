import { queryOptions, skipToken, useMutation, useQueryClient } from '@tanstack/react-query';
import { apiClient, buildFormData } from '@shell/api';
import { useCompanyScope } from '@shell/session';
import { applicationKeys } from './keys';
import type { Registration } from './registration-types';

export interface RegistrationNote {
  id: number;
  note?: string;
  updated_at?: string;
  registration_application_id?: number;
  [field: string]: unknown;
}

export interface StudentFile {
  name: string;
  isDirectory?: boolean;
  url?: string;
  size?: number | string;
  lastModified?: string;
}

export interface DebtSummary {
  total_amount_paid?: number;
  remaining_debt?: number;
  registration_fee?: number;
}

export interface StudentPayment {
  id: number;
  price?: number;
  payment_method?: { name?: string };
  transaction_date?: string;
}

const detailKey = (companyId: unknown, studentId: number) => applicationKeys.detail(companyId, studentId);

export function registrationDetailOptions(companyId: unknown, studentId: number) {
  return queryOptions({
    queryKey: [...detailKey(companyId, studentId), 'record'],
    queryFn: studentId
      ? async ({ signal }) => {
          const response = await apiClient.get<unknown>('/registration/detail', {
            params: { company_id: companyId, student_id: studentId },
            signal,
          });
          const record = response.data;
          return record && typeof record === 'object' && !Array.isArray(record)
            ? (record as Registration)
            : null;
        }
      : skipToken,
  });
}

export function debtSummaryOptions(companyId: unknown, studentId: number) {
  return queryOptions({
    queryKey: [...detailKey(companyId, studentId), 'debt'],
    queryFn: async () => {
      const response = await apiClient.post<{ results?: DebtSummary | null } | null>(
        '/payments/debt/inquiry',
        {
          registration_id: studentId,
          payment_id: companyId,
        },
      );
      return response.data?.results ?? {};
    },
  });
}

/** A student-scoped list: GET path with company_id, student_id and extra parameters. */
export function studentListOptions<T>(
  name: string,
  path: string,
  companyId: unknown,
  studentId: number,
  extra = {},
) {
  return queryOptions({
    queryKey: [...detailKey(companyId, studentId), name, extra],
    queryFn: async ({ signal }) => {
      const response = await apiClient.get<unknown>(path, {
        params: { company_id: companyId, student_id: studentId, ...extra },
        signal,
      });
      return (Array.isArray(response.data) ? response.data : []) as T[];
    },
  });
}

/** A student-scoped change that refreshes that student's records afterwards. */
export function useStudentChange<V>(
  studentId: number,
  send: (values: V, companyId: unknown) => Promise<unknown>,
) {
  const { companyId } = useCompanyScope();
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: (values: V) => send(values, companyId),
    onSuccess: () => queryClient.invalidateQueries({ queryKey: detailKey(companyId, studentId) }),
  });
}

export const post = (path: string, body: unknown) => apiClient.post<unknown>(path, body).then((r) => r.data);

export function uploadDocuments(files: File[], directory: string, studentId: number, companyId: unknown) {
  const form = buildFormData([
    { name: 'documents', value: files },
    { name: 'company_id', value: companyId },
    { name: 'student_id', value: studentId },
    { name: 'directory', value: directory },
  ]);
  return apiClient.post<unknown>('/file-manager/files-create', form).then((r) => r.data);
}
