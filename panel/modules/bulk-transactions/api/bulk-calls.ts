import { apiClient, downloadFile, exportFileName } from '@shell/api';
import type { ImportResult } from '@shell/spreadsheet-import';
import type { BulkKind } from './keys';

export const TEMPLATE_NAMES: Record<BulkKind, string> = {
  registration: 'toplu_ogrenci_islemleri',
  payments: 'toplu_odeme_islemleri',
};

export function downloadTemplate(kind: BulkKind, companyId: unknown): Promise<void> {
  return downloadFile(
    apiClient,
    { method: 'POST', url: `/bulk-transactions/${kind}/download`, data: { company_id: companyId } },
    exportFileName(TEMPLATE_NAMES[kind]),
  );
}

export interface UploadAnswer {
  id?: number;
  successful_transaction?: number;
  failed_transaction?: number;
  total_transaction?: number;
}

export async function uploadRows(
  kind: BulkKind,
  companyId: unknown,
  result: ImportResult,
): Promise<UploadAnswer> {
  const key = kind === 'registration' ? 'registrations' : 'payments';
  const response = await apiClient.post<UploadAnswer>(`/bulk-transactions/${kind}/upload`, {
    company_id: companyId,
    [key]: result,
  });
  return response.data;
}
