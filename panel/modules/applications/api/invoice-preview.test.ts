import { beforeEach, describe, expect, it, vi } from 'vitest';

const api = vi.hoisted(() => ({ get: vi.fn(), post: vi.fn(), error: vi.fn() }));
const shown = vi.hoisted(() => ({
  previewHtml: vi.fn(),
  openExternal: vi.fn(),
  secrets: new Map<string, string>(),
}));

vi.mock('@shell/api', () => ({
  apiClient: { get: api.get, post: api.post },
  toast: { error: api.error },
}));
vi.mock('@shell/platform', async () => ({
  sanitizeHtmlText: (
    await vi.importActual<typeof import('@shell/platform/sanitize-print-html')>(
      '@shell/platform/sanitize-print-html',
    )
  ).sanitizeHtmlText,
  platform: {
    previewHtml: shown.previewHtml,
    openExternal: shown.openExternal,
    secretStore: {
      get: (name: string) => shown.secrets.get(name) ?? null,
      set: (name: string, value: string | null) =>
        value ? shown.secrets.set(name, value) : shown.secrets.delete(name),
    },
  },
}));

const { CREDENTIALS_MISSING, invoiceApprovalStatus, portalCredentials, showStudentInvoice } =
  await import('./invoice-preview');

beforeEach(() => {
  vi.clearAllMocks();
  shown.secrets.clear();
});

describe('portal credentials', () => {
  it('fetches once and reuses what it kept', async () => {
    api.get.mockResolvedValueOnce({ data: { username: 'u', password: 'p' } });
    expect(await portalCredentials(5)).toEqual({ username: 'u', password: 'p' });
    expect(await portalCredentials(5)).toEqual({ username: 'u', password: 'p' });
    expect(api.get).toHaveBeenCalledTimes(1);
    expect(api.get).toHaveBeenCalledWith('/payments/gib/auth', { params: { company_id: 5 } });
  });

  it.each([
    ['an empty password', () => api.get.mockResolvedValueOnce({ data: { username: 'u', password: '' } })],
    ['no answer', () => api.get.mockResolvedValueOnce({ data: '' })],
    ['a failed request', () => api.get.mockRejectedValueOnce(new Error('503'))],
  ])('tells the user and forgets the kept entry on %s', async (_case, answer) => {
    shown.secrets.set('gib', 'not json');
    answer();
    expect(await portalCredentials(5)).toBeNull();
    expect(api.error).toHaveBeenCalledWith(CREDENTIALS_MISSING);
    expect(shown.secrets.has('gib')).toBe(false);
  });
});

describe('viewing a student invoice', () => {
  it.each([
    ['Onaylandı', '1'],
    ['Onaylanmadı', '0'],
    ['Silinmiş', 'auto'],
    [undefined, 'auto'],
  ])('status %s is sent as %s', (status, sent) => {
    expect(invoiceApprovalStatus({ approvalStatus: status })).toBe(sent);
  });

  it('previews a portal invoice as HTML without printing, its scripts and handlers removed', async () => {
    shown.secrets.set('gib', JSON.stringify({ username: 'u', password: 'p' }));
    api.post.mockResolvedValueOnce({
      data: '<p onclick="steal()">Fatura</p><script>steal()</script><img src=x onerror="steal()">',
    });
    await showStudentInvoice({ uuid: 'ab-1', approvalStatus: 'Onaylandı', documentNumber: 'GIB2025' }, 5);
    expect(api.post).toHaveBeenCalledWith(
      '/payments/gib/company/invoice-html',
      {
        username: 'u',
        password: 'p',
        invoiceOrUuid: 'ab-1',
        approvalStatus: '1',
        print: false,
        company_id: 5,
      },
      { responseType: 'text' },
    );
    const [html, options] = shown.previewHtml.mock.calls[0] as [string, unknown];
    expect(options).toEqual({ title: 'Fatura GIB2025' });
    expect(html).toContain('<p>Fatura</p>');
    expect(html).not.toMatch(/script|onclick|onerror|steal/);
  });

  it('opens an uploaded file in the system browser without asking the portal', async () => {
    await showStudentInvoice({ source: 'upload', invoice_url: 'https://files.example/f.pdf' }, 5);
    expect(shown.openExternal).toHaveBeenCalledWith('https://files.example/f.pdf');
    expect(api.get).not.toHaveBeenCalled();
    expect(api.post).not.toHaveBeenCalled();
  });

  it('abandons the preview without credentials', async () => {
    api.get.mockResolvedValueOnce({ data: null });
    await showStudentInvoice({ uuid: 'x' }, 5);
    expect(api.post).not.toHaveBeenCalled();
    expect(shown.previewHtml).not.toHaveBeenCalled();
  });
});
