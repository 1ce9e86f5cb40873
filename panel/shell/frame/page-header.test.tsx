import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { MemoryRouter, Route, Routes, useLocation } from 'react-router';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { MenuProvider } from '@shell/menu';
import { RouteMetaContext, type RouteMeta } from '@shell/routes/route-meta';
import { session } from '@shell/session';
import { PageHeader, type PageHeaderProps } from './page-header';

function Where() {
  return <span data-testid="where">{useLocation().pathname}</span>;
}

function renderHeader(path: string, props: PageHeaderProps, meta: RouteMeta | null) {
  return render(
    <MemoryRouter initialEntries={[path]}>
      <MenuProvider>
        <Routes>
          <Route
            path="*"
            element={
              <RouteMetaContext.Provider value={meta}>
                <PageHeader {...props} />
              </RouteMetaContext.Provider>
            }
          />
        </Routes>
        <Where />
      </MenuProvider>
    </MemoryRouter>,
  );
}

const meta = (title: string, path = '/x'): RouteMeta => ({ path, title, chrome: 'default', module: 'm' });

describe('PageHeader', () => {
  beforeEach(() => {
    vi.spyOn(console, 'warn').mockImplementation(() => {});
    act(() =>
      session.signIn({
        tokens: { access: { token: 't', expires: '' }, refresh: { token: 'r', expires: '' } },
        user: {
          id: 1,
          company_id: 1,
          company: { id: 1, company_name: 'Deneme' },
          authorization_keys: ['ROLE_FINANCE', 'ROLE_FINANCE_BANK', 'ROLE_DASHBOARD'],
        },
      }),
    );
  });
  afterEach(() => {
    cleanup();
    act(() => session.clear(true));
  });

  it.each<[string, string, PageHeaderProps, RouteMeta | null, string]>([
    ['the page title first', '/finance/banks', { title: 'Hesaplar' }, meta('Bankalar'), 'Hesaplar | Kelvora'],
    ['then the route title', '/finance/banks', {}, meta('Bankalar'), 'Bankalar | Kelvora'],
    ['then the active menu item', '/finance/banks/details/4', {}, null, 'Bankalar | Kelvora'],
    ['else the static title', '/nowhere', {}, null, 'Kelvora | Eğitim Sistemi'],
  ])('names the window with %s', (_name, path, props, routeMeta, title) => {
    renderHeader(path, props, routeMeta);
    expect(document.title).toBe(title);
  });

  it('shows crumbs from the menu, "Geri" to the back target and the loading spinner', () => {
    renderHeader(
      '/finance/banks/details/4',
      { back: '/finance/banks', loading: true, trail: [{ title: 'Detay' }] },
      meta('Banka Detayı'),
    );
    const crumbs = screen.getByRole('navigation', { name: 'Sayfa konumu' });
    expect(crumbs.textContent).toBe('Finans/Bankalar/Detay');
    expect(screen.getByRole('link', { name: 'Bankalar' }).getAttribute('href')).toBe('/finance/banks');
    expect(screen.getByRole('status').textContent).toContain('Yükleniyor');
    fireEvent.click(screen.getByRole('button', { name: 'Geri' }));
    expect(screen.getByTestId('where').textContent).toBe('/finance/banks');
  });

  it('offers the help video of the current path only where one exists', () => {
    renderHeader('/finance/banks', {}, meta('Bankalar'));
    expect(screen.getByRole('button', { name: /Yardım videosu: Kasa ve banka hesapları/ })).toBeTruthy();
    cleanup();
    renderHeader('/todos', {}, meta('Notlarım'));
    expect(screen.queryByRole('button', { name: /Yardım videosu/ })).toBeNull();
  });
});
