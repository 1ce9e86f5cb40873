import { lazy, Suspense } from 'react';
import { Navigate, type RouteObject } from 'react-router';
import { lazyChunk } from '../routes/lazy-chunk';
import { PageSpinner } from '../routes/page-spinner';
import { Spinner } from '../ui';
import { LogoutPage } from './logout-page';
import { SignInAreaGuard } from './sign-in-area-guard';

const pages = lazyChunk(() => import('./sign-in-pages'));
const AuthLayout = pages.part((module) => module.AuthLayout);
const LoginPage = pages.part((module) => module.LoginPage);
const ForgotPasswordPage = pages.part((module) => module.ForgotPasswordPage);
const TwoFactorPage = pages.part((module) => module.TwoFactorPage);

/** Fetches the sign-in pages' code, so a signed-out start draws its form without a spinner. */
export const preloadSignInArea = pages.preload;

const RegistrationPage = lazy(() =>
  import('./registration/registration-page').then((module) => ({ default: module.RegistrationPage })),
);

/** The sign-in area, behind its guard and inside the two-sided layout. */
export const signInRoutes: RouteObject = {
  path: '/auth',
  element: (
    <SignInAreaGuard>
      <Suspense fallback={<PageSpinner />}>
        <AuthLayout />
      </Suspense>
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
