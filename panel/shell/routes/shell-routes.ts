import type { ModuleRouteDefinition } from './define-routes';

const shellModule = 'shell';

/** The sign-in pages; drawn by the sign-in area, listed here for lookups and titles. */
export const signInRoutes: readonly ModuleRouteDefinition[] = [
  { path: '/auth/login', title: 'Giriş', access: 'public', status: 'migrated', module: 'auth' },
  { path: '/auth/registration', title: 'Kayıt Ol', access: 'public', status: 'migrated', module: 'auth' },
  {
    path: '/auth/forgot-password',
    title: 'Şifremi Sıfırla',
    access: 'public',
    status: 'migrated',
    module: 'auth',
  },
  {
    path: '/auth/two-factor',
    title: 'İki Faktörlü Doğrulama',
    access: 'public',
    status: 'migrated',
    module: 'auth',
  },
  {
    path: '/auth',
    title: 'Giriş',
    redirectTo: '/auth/login',
    access: 'public',
    status: 'migrated',
    module: 'auth',
  },
  {
    path: '/auth/*',
    title: 'Giriş',
    redirectTo: '/auth/login',
    access: 'public',
    status: 'migrated',
    module: 'auth',
  },
];

export const logoutRoute: ModuleRouteDefinition = {
  path: '/logout',
  title: 'Çıkış',
  status: 'migrated',
  module: 'auth',
};

export const financeRoute: ModuleRouteDefinition = {
  path: '/finance',
  title: 'Finans',
  redirectTo: {
    firstAllowed: [
      '/finance/income/list',
      '/finance/income/types',
      '/finance/current-accounts',
      '/finance/cashes',
      '/finance/banks',
      '/finance/transfer',
      '/finance/operations/lists',
      '/finance/operations/e-arsiv',
      '/finance/operations/debt-inquiry',
      '/finance/operations/end-of-day-report',
    ],
  },
  status: 'migrated',
  module: shellModule,
};

export const helpVideosRoute: ModuleRouteDefinition = {
  path: '/help/videos',
  title: 'Yardım Videoları',
  page: () => import('@shell/help-videos/help-videos-page'),
  status: 'migrated',
  module: shellModule,
};

export const devKitRoute: ModuleRouteDefinition = {
  path: '/dev/kit',
  title: 'Bileşen Kiti',
  page: () => import('./placeholder-page'),
  status: 'migrated',
  module: shellModule,
};
