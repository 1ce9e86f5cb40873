import { lazy, Suspense } from 'react';
import { Navigate, type RouteObject } from 'react-router';
import { Spinner } from '../ui';
import { AuthLayout } from './auth-layout';
import { ForgotPasswordPage } from './forgot-password-page';
import { LoginPage } from './login-page';
import { LogoutPage } from './logout-page';
import { SignInAreaGuard } from './sign-in-area-guard';
import { TwoFactorPage } from './two-factor-page';

const RegistrationPage = lazy(() =>
  import('./registration/registration-page').then((module) => ({ default: module.RegistrationPage })),
);

/** The sign-in area, behind its guard and inside the two-sided layout. */
export const signInRoutes: RouteObject = {
  path: '/auth',
  element: (
    <SignInAreaGuard>
      <AuthLayout />
    </SignInAreaGuard>
  ),
  children: [
    { index: true, element: <Navigate to="/auth/login" replace /> },
    { path: 'login', element: <LoginPage />, handle: { title: 'Giriş' } },
    {
      path: 'registration',
      handle: { title: 'Kayıt Ol' },
      element: (
        <Suspense fallback={<Spinner label="Yükleniyor ..." className="mx-auto" />}>
          <RegistrationPage />
        </Suspense>
      ),
    },
    { path: 'forgot-password', element: <ForgotPasswordPage />, handle: { title: 'Şifremi Sıfırla' } },
    { path: 'two-factor', element: <TwoFactorPage />, handle: { title: 'İki Faktörlü Doğrulama' } },
    { path: '*', element: <Navigate to="/auth/login" replace /> },
  ],
};

/** `/logout`, outside every guard. */
export const logoutRoute: RouteObject = {
  path: '/logout',
  element: <LogoutPage />,
  handle: { title: 'Çıkış' },
};

/** Both, in the order the route tree mounts them. */
export const authRoutes: RouteObject[] = [signInRoutes, logoutRoute];
