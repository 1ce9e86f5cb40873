import { defineRoutes } from '@shell/routes/define-routes';

export default defineRoutes([
  {
    path: '/finance/current-accounts',
    title: 'Cari Hesaplar',
    page: () => import('./pages/accounts-page'),
    status: 'migrated',
  },
  {
    path: '/finance/current-accounts/lists/detail/:id',
    title: 'Cari Hesap Detayı',
    page: () => import('./pages/account-detail-page'),
    status: 'migrated',
  },
]);
