import { apiClient, toast } from '@shell/api';
import { platform, sanitizeHtmlText } from '@shell/platform';
import type { StudentInvoice } from './student-invoices';

export interface PortalCredentials {
  username: string;
  password: string;
}

export const CREDENTIALS_MISSING =
  'GİB erişim bilgileri alınamadı. Hesap ayarlarından GİB bilgilerinizi kontrol edin.';

function readCredentials(value: unknown): PortalCredentials | null {
  if (!value || typeof value !== 'object') return null;
  const { username, password } = value as Record<string, unknown>;
  return typeof username === 'string' && username && typeof password === 'string' && password
    ? { username, password }
    : null;
}

/**
 * The e-archive portal credentials: the ones kept for this session, else fetched afresh and kept.
 * A failed request forgets what was kept; without usable credentials the user is told and null comes back.
 */
export async function portalCredentials(companyId: unknown): Promise<PortalCredentials | null> {
  const store = platform.secretStore;
  const kept = store.get('gib');
  if (kept) {
    try {
      const parsed = readCredentials(JSON.parse(kept));
      if (parsed) return parsed;
    } catch {
      store.set('gib', null);
    }
  }
  let fetched: PortalCredentials | null = null;
  try {
    const answer = await apiClient.get<unknown>('/payments/gib/auth', { params: { company_id: companyId } });
    fetched = readCredentials(answer.data);
    store.set('gib', fetched ? JSON.stringify(fetched) : null);
  } catch {
    store.set('gib', null);
  }
  if (!fetched) toast.error(CREDENTIALS_MISSING);
  return fetched;
}

/** The approval status a student invoice's document request carries. */
export function invoiceApprovalStatus(row: StudentInvoice): '1' | '0' | 'auto' {
  if (row.approvalStatus === 'Onaylandı') return '1';
  if (row.approvalStatus === 'Onaylanmadı') return '0';
  return 'auto';
}

/** "Görüntüle": an uploaded file opens in the system browser, a portal invoice in the preview dialog. */
export async function showStudentInvoice(row: StudentInvoice, companyId: unknown): Promise<void> {
  if (row.source === 'upload') {
    if (row.invoice_url) platform.openExternal(row.invoice_url);
    return;
  }
  const credentials = await portalCredentials(companyId);
  if (!credentials) return;
  const answer = await apiClient.post<string>(
    '/payments/gib/company/invoice-html',
    {
      ...credentials,
      invoiceOrUuid: row.uuid,
      approvalStatus: invoiceApprovalStatus(row),
      print: false,
      company_id: companyId,
    },
    { responseType: 'text' },
  );
  // The portal's page may carry scripts and handlers; only its content and styles are shown.
  const html = sanitizeHtmlText(String(answer.data ?? ''));
  platform.previewHtml(html, {
    title: row.documentNumber ? `Fatura ${row.documentNumber}` : 'Fatura',
  });
}
