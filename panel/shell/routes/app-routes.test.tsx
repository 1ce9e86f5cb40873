import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { act, cleanup, render, screen } from '@testing-library/react';
import { MemoryRouter, useLocation } from 'react-router';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ThemeProvider } from '@shell/app/theme-provider';
import { apiClient } from '@shell/api';
import { session, type SessionUser } from '@shell/session';
import { AppRoutes } from './app-routes';

const user = (keys: string[]): SessionUser => ({
  id: 1,
  company_id: 1,
  company: { id: 1, company_name: 'Deneme Koleji' },
  branches: [{ id: 1, company_name: 'Deneme Koleji' }],
  authorization_keys: keys,
  name: 'Ada',
  surname: 'Kaya',
  email: 'ada@deneme.test',
});

function Where() {
  const { pathname } = useLocation();
  return <output data-testid="where">{pathname}</output>;
}

function renderAt(path: string) {
  const client = new QueryClient({ defaultOptions: { queries: { retry: false, enabled: false } } });
  return render(
    <QueryClientProvider client={client}>
      <ThemeProvider>
        <MemoryRouter initialEntries={[path]}>
          <AppRoutes />
          <Where />
        </MemoryRouter>
      </ThemeProvider>
    </QueryClientProvider>,
  );
}

describe('route tree', () => {
  beforeEach(() => {
    localStorage.setItem(
      'kelvora.appearance.v1',
      JSON.stringify({ v: 1, layout: 'demo1', container: 'auto', tourSeen: true, options: {} }),
    );
    // The header's counters and inquiries stay pending: this is about routing, not the services.
    vi.spyOn(apiClient, 'get').mockReturnValue(new Promise(() => {}));
    vi.spyOn(apiClient, 'post').mockReturnValue(new Promise(() => {}));
    vi.stubGlobal('matchMedia', (query: string) => ({
      matches: true,
      media: query,
      addEventListener() {},
      removeEventListener() {},
    }));
  });
  afterEach(() => {
    cleanup();
    act(() => session.clear(true));
    vi.unstubAllGlobals();
  });

  it('replaces an open page by the forbidden card and hides its menu entry as soon as the permission goes', async () => {
    act(() =>
      session.signIn({
        tokens: { access: { token: 't', expires: '' }, refresh: { token: 'r', expires: '' } },
        user: user(['ROLE_SITE_OPERATIONS', 'ROLE_SITE_OPERATIONS_ABOUT']),
      }),
    );
    renderAt('/site-operations/aboutus');
    expect((await screen.findByTestId('placeholder-card', {}, { timeout: 10_000 })).textContent).toContain(
      'Hakkımızda',
    );
    expect(screen.getByRole('button', { name: 'Site İşlemleri' })).toBeTruthy();

    act(() => session.setUser(user(['ROLE_DASHBOARD'])));
    expect((await screen.findByTestId('forbidden-card')).textContent).toContain(
      'Bu sayfaya erişim izniniz bulunmuyor',
    );
    expect(screen.getByTestId('where').textContent).toBe('/site-operations/aboutus');
    expect(screen.queryByRole('button', { name: 'Site İşlemleri' })).toBeNull();
    // The page's chunk loads on first use: on a busy machine that alone takes seconds.
  }, 20_000);

  it('sends the signed-out user to the login page and unknown addresses to the not-found card', async () => {
    const signedOut = renderAt('/finance/banks');
    await vi.waitFor(() => expect(screen.getByTestId('where').textContent).toBe('/auth/login'));
    signedOut.unmount();

    act(() =>
      session.signIn({
        tokens: { access: { token: 't', expires: '' }, refresh: { token: 'r', expires: '' } },
        user: user(['ROLE_DASHBOARD']),
      }),
    );
    renderAt('/no/such/page');
    expect((await screen.findByTestId('not-found-card', {}, { timeout: 10_000 })).textContent).toContain(
      'Sayfa Bulunamadı',
    );
  }, 20_000);
});
