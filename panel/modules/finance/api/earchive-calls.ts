import { queryOptions, useMutation, useQueryClient, type QueryClient } from '@tanstack/react-query';
import { apiClient, fetchFile, toast } from '@shell/api';
import { platform, sanitizeHtmlText } from '@shell/platform';
import { useCompanyScope } from '@shell/session';
import { PAYMENTS_NAMESPACE } from './payment-calls';
import type { BuyerCandidate } from './invoice-draft';

export const EARCHIVE_NAMESPACE = 'earchive';
export const CREDENTIALS_MISSING =
  'GİB erişim bilgileri alınamadı. Hesap ayarlarından GİB bilgilerinizi kontrol edin.';

/** The portal user code and the handle the services gave in place of the password. */
export interface PortalCredentials {
  username: string;
  password: string;
}

export interface InvoiceRow {
  uuid: string;
  documentNumber?: string;
  taxOrIdentityNumber?: string;
  titleOrFullName?: string;
  buyerTitleOrFullName?: string;
  documentDate?: string;
  documentType?: string;
  approvalStatus?: string;
}

export const SIGNED = 'Onaylandı';
export const DRAFT = 'Onaylanmadı';

export interface CodeRow {
  type: string;
  name: string;
}
export interface CodeLists {
  countries: CodeRow[];
  currencies: CodeRow[];
  invoiceTypes: CodeRow[];
  unitTypes: CodeRow[];
}

export const earchiveKeys = {
  all: [EARCHIVE_NAMESPACE] as const,
  credentials: (companyId: unknown) => [EARCHIVE_NAMESPACE, 'credentials', companyId] as const,
  settings: (companyId: unknown) => [EARCHIVE_NAMESPACE, 'settings', companyId] as const,
  types: (companyId: unknown) => [EARCHIVE_NAMESPACE, 'types', companyId] as const,
  records: (companyId: unknown) => [EARCHIVE_NAMESPACE, 'records', companyId] as const,
  invoices: (companyId: unknown, kind: 'issued' | 'received', filters: object) =>
    [EARCHIVE_NAMESPACE, 'invoices', companyId, kind, filters] as const,
  profile: (companyId: unknown) => [EARCHIVE_NAMESPACE, 'profile', companyId] as const,
};

function readCredentials(value: unknown): PortalCredentials | null {
  if (!value || typeof value !== 'object') return null;
  const { username, password } = value as Record<string, unknown>;
  return typeof username === 'string' && username && typeof password === 'string' && password
    ? { username, password }
    : null;
}

export function keptCredentials(): PortalCredentials | null {
  const kept = platform.secretStore.get('gib');
  if (!kept) return null;
  try {
    return readCredentials(JSON.parse(kept));
  } catch {
    platform.secretStore.set('gib', null);
    return null;
  }
}

/** Asks the services afresh and keeps the answer for the session; a failure forgets what was kept. */
export async function fetchCredentials(companyId: unknown): Promise<PortalCredentials | null> {
  try {
    const answer = await apiClient.get<unknown>('/payments/gib/auth', { params: { company_id: companyId } });
    const fetched = readCredentials(answer.data);
    platform.secretStore.set('gib', fetched ? JSON.stringify(fetched) : null);
    return fetched;
  } catch {
    platform.secretStore.set('gib', null);
    return null;
  }
}

/** The credentials every portal action needs; without them the user is told and null comes back. */
export async function portalCredentials(companyId: unknown): Promise<PortalCredentials | null> {
  const found = keptCredentials() ?? (await fetchCredentials(companyId));
  if (!found) toast.error(CREDENTIALS_MISSING);
  return found;
}

/** Whether the institution's portal credentials are saved and were accepted by the portal. */
export const portalSettingsQuery = (companyId: unknown) =>
  queryOptions({
    queryKey: earchiveKeys.settings(companyId),
    queryFn: async ({ signal }) =>
      (
        await apiClient.get<{ configured: boolean; username: string; verified: boolean }>(
          '/payments/gib/settings',
          {
            params: { company_id: companyId },
            signal,
          },
        )
      ).data,
  });

export const codeListsQuery = (companyId: unknown) =>
  queryOptions({
    queryKey: earchiveKeys.types(companyId),
    queryFn: async ({ signal }) =>
      (await apiClient.get<CodeLists>('/payments/gib/types', { params: { company_id: companyId }, signal }))
        .data,
    staleTime: Infinity,
  });

export const buyerCandidatesQuery = (companyId: unknown) =>
  queryOptions({
    queryKey: earchiveKeys.records(companyId),
    queryFn: async ({ signal }) =>
      (
        await apiClient.get<{ results?: BuyerCandidate[] }>('/payments/gib/records', {
          params: { company_id: companyId },
          signal,
        })
      ).data.results ?? [],
    staleTime: 300_000,
  });

export interface ListFilters {
  startDate: string; // dd/MM/yyyy
  endDate: string;
  approvalStatus: 'all' | '1' | '0';
}

export const invoicesQuery = (
  companyId: unknown,
  kind: 'issued' | 'received',
  filters: ListFilters,
  credentials: PortalCredentials | null,
) =>
  queryOptions({
    queryKey: earchiveKeys.invoices(companyId, kind, filters),
    queryFn: async ({ signal }) =>
      (
        await apiClient.get<InvoiceRow[]>(
          kind === 'issued' ? '/payments/gib/company/invoices' : '/payments/gib/company/listing-invoices',
          { params: { ...filters, ...credentials, company_id: companyId }, signal },
        )
      ).data,
    enabled: credentials !== null,
    refetchOnWindowFocus: false,
    refetchOnReconnect: false,
  });

/** Signing, deleting or cancelling: every e-archive query reloads (the credentials are not a query). */
async function reloadArchive(queryClient: QueryClient) {
  await queryClient.invalidateQueries({ queryKey: earchiveKeys.all });
  await queryClient.invalidateQueries({ queryKey: [PAYMENTS_NAMESPACE] });
  await queryClient.invalidateQueries({ queryKey: ['applications', 'invoices'] });
}

export function useArchiveMutation<V>(path: string, options: { reloadPayments?: boolean } = {}) {
  const { companyId } = useCompanyScope();
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: async (body: V) =>
      (await apiClient.post<Record<string, unknown>>(path, { ...body, company_id: companyId })).data,
    onSuccess: async () => {
      if (options.reloadPayments) await queryClient.invalidateQueries({ queryKey: [PAYMENTS_NAMESPACE] });
      await reloadArchive(queryClient);
    },
  });
}

/** Makes the portal's HTML safe to show: no scripts, handlers or frames; its own styles stay. */
export const sanitizeInvoiceHtml = sanitizeHtmlText;

const escapeHtml = (text: string) =>
  text.replace(
    /[&<>"']/g,
    (c) => ({ '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&#39;' })[c]!,
  );

export type ApprovalValue = '1' | 0 | 'auto';
export interface DocumentRequest {
  invoiceOrUuid: string;
  approvalStatus: ApprovalValue;
}

/** The request of a row of the e-archive lists: "1" for a signed invoice, 0 otherwise. */
export const rowDocument = (row: InvoiceRow): DocumentRequest => ({
  invoiceOrUuid: row.uuid,
  approvalStatus: row.approvalStatus === SIGNED ? '1' : 0,
});

export type DocumentAction = 'link' | 'xml' | 'zip' | 'html';

/** Link, XML, ZIP or HTML of an invoice; each success says "Belge oluşturuldu.". */
export async function openDocument(
  companyId: unknown,
  action: DocumentAction,
  request: DocumentRequest,
  title?: string,
): Promise<void> {
  const credentials = await portalCredentials(companyId);
  if (!credentials) return;
  const body = { ...credentials, ...request, company_id: companyId };
  if (action === 'zip') {
    const { blob, fileName } = await fetchFile(apiClient, {
      method: 'POST',
      url: '/payments/gib/company/invoice-zip',
      data: body,
    });
    await platform.saveFile({
      data: blob,
      filename: fileName ?? `${request.invoiceOrUuid}.zip`,
      mime: 'application/zip',
    });
  } else if (action === 'link') {
    const answer = await apiClient.post<string>('/payments/gib/company/invoice-download-url', body, {
      responseType: 'text',
    });
    platform.openExternal(String(answer.data ?? '').trim());
  } else if (action === 'xml') {
    const answer = await apiClient.post<string>('/payments/gib/company/invoice-xml', body, {
      responseType: 'text',
    });
    platform.previewHtml(
      `<!DOCTYPE html><html><body><pre style="white-space:pre-wrap;font-size:12px">${escapeHtml(String(answer.data ?? ''))}</pre></body></html>`,
      { title: 'XML Data' },
    );
  } else {
    const answer = await apiClient.post<string>(
      '/payments/gib/company/invoice-html',
      { ...body, print: false },
      { responseType: 'text' },
    );
    const html = String(answer.data ?? '');
    if (!html.trim()) {
      toast.error('Fatura içeriği alınamadı.');
      return;
    }
    platform.previewHtml(sanitizeInvoiceHtml(html), { title: title ?? 'Fatura' });
  }
  toast.success('Belge oluşturuldu.');
}

/** The portal profile, loaded afresh at each opening of its sheet. */
export const profileQuery = (companyId: unknown, credentials: PortalCredentials | null, open: boolean) =>
  queryOptions({
    queryKey: earchiveKeys.profile(companyId),
    queryFn: async ({ signal }) =>
      (
        await apiClient.get<Record<string, unknown>>('/payments/gib/company/info', {
          params: { ...credentials, company_id: companyId },
          signal,
        })
      ).data,
    enabled: open && credentials !== null,
    gcTime: 0,
    staleTime: 0,
  });

/** Asks the portal to send the signing code by SMS; answers the operation id. */
export async function requestSigningCode(
  companyId: unknown,
  credentials: PortalCredentials,
): Promise<string> {
  const answer = await apiClient.post<{ operationId?: string }>('/payments/gib/draft-invoice-send-sms', {
    ...credentials,
    company_id: companyId,
  });
  return String(answer.data.operationId ?? '');
}

/** "Güvenli Çıkış": ends the portal session and forgets the session's credentials, whatever the portal says. */
export async function portalLogout(companyId: unknown, queryClient: QueryClient): Promise<void> {
  try {
    await apiClient.post('/payments/gib/company/logout', { company_id: companyId });
  } finally {
    platform.secretStore.set('gib', null);
    queryClient.removeQueries({ queryKey: earchiveKeys.all });
  }
}
