import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { MemoryRouter, Route, Routes, useLocation } from 'react-router';
import { afterEach, describe, expect, it } from 'vitest';
import { session } from '../session';
import { MaintenanceGate } from './maintenance-gate';
import { PasswordNotice } from './password-notice';
import { RequireAuth } from './require-auth';
import { SignInAreaGuard } from './sign-in-area-guard';

afterEach(() => {
  cleanup();
  session.clear(true);
});

const tokens = { access: { token: 'a', expires: '' }, refresh: { token: 'r', expires: '' } };
const signIn = (extra: object = {}) =>
  act(() => session.signIn({ tokens, user: { id: 1, company_id: 1, company: { id: 1 }, ...extra } }));

function Where() {
  const location = useLocation();
  return (
    <output>{`${location.pathname}${location.search}${location.hash}|${JSON.stringify(location.state)}`}</output>
  );
}

function renderAt(entry: string | { pathname: string; state: unknown }) {
  render(
    <MemoryRouter initialEntries={[entry]}>
      <Routes>
        <Route
          path="/auth/login"
          element={
            <SignInAreaGuard>
              <Where />
            </SignInAreaGuard>
          }
        />
        <Route
          path="*"
          element={
            <RequireAuth>
              <Where />
            </RequireAuth>
          }
        />
      </Routes>
    </MemoryRouter>,
  );
  return () => screen.getByRole('status').textContent;
}

describe('RequireAuth', () => {
  it('sends a signed-out user to login, remembering the whole location', () => {
    const where = renderAt('/finance/payments?page=2#top');
    expect(where()).toBe('/auth/login|{"from":"/finance/payments?page=2#top"}');
  });

  it('remembers nothing while signing out', () => {
    session.markSigningOut();
    const where = renderAt('/finance');
    expect(where()).toBe('/auth/login|null');
  });
});

describe('SignInAreaGuard', () => {
  it.each([
    ['/finance?a=1#b', '/finance?a=1#b'],
    ['//evil.example/x', '/'],
    ['/logout', '/'],
    ['/auth/registration', '/'],
    [undefined, '/'],
  ])('a signed-in user carrying %s goes to %s', (from, expected) => {
    signIn();
    const where = renderAt({ pathname: '/auth/login', state: from === undefined ? null : { from } });
    expect(where().split('|')[0]).toBe(expected);
  });
});

describe('MaintenanceGate and PasswordNotice', () => {
  it('replaces the page while the institution is under maintenance', () => {
    signIn({ company: { id: 1, is_maintance: true } });
    render(
      <MemoryRouter>
        <MaintenanceGate>
          <p>panel</p>
        </MaintenanceGate>
      </MemoryRouter>,
    );
    expect(screen.queryByText('panel')).toBeNull();
    expect(screen.getByRole('alert').textContent).toContain('Bakım Çalışması!');
    act(() => session.setUser({ id: 1, company_id: 1, company: { id: 1, is_maintance: false } }));
    expect(screen.getByText('panel')).toBeTruthy();
  });

  it('recommends a new password until the notice is closed', () => {
    signIn({ password_update_recommended: true });
    render(
      <MemoryRouter>
        <PasswordNotice />
      </MemoryRouter>,
    );
    expect(screen.getByRole('link', { name: 'Şifremi güncelle' }).getAttribute('href')).toBe(
      '/account/settings',
    );
    fireEvent.click(screen.getByRole('button', { name: 'Uyarıyı kapat' }));
    expect(screen.queryByRole('link', { name: 'Şifremi güncelle' })).toBeNull();
  });
});
