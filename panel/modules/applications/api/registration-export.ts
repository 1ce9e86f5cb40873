import { apiClient, downloadFile, exportFileName } from '@shell/api';
import { tabOf, type RegistrationState } from './registration-types';

export type RegistrationFilters = Record<string, unknown>;

/** The export request: the paging, the tab's descriptor, the applied filters trimmed, the institution. */
export function exportBody(tab: RegistrationState, applied: RegistrationFilters, companyId: unknown) {
  const { page = 1, limit = 10, ...filters } = applied;
  const trimmed: Record<string, unknown> = {};
  for (const [key, value] of Object.entries(filters)) {
    if (value === undefined || value === null) continue;
    trimmed[key] = typeof value === 'string' ? value.trim() : value;
  }
  const { key, name, requestUrl } = tabOf(tab);
  return { page, limit, tabState: { name, key, requestUrl }, ...trimmed, company_id: companyId };
}

/** The list as the service's spreadsheet, saved under its name or the dated default. */
export async function exportRegistrations(
  tab: RegistrationState,
  applied: RegistrationFilters,
  companyId: unknown,
) {
  await downloadFile(
    apiClient,
    { method: 'POST', url: '/registration/export', data: exportBody(tab, applied, companyId) },
    exportFileName('kayit-basvurulari'),
  );
}
