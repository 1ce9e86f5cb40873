import { defineRoutes } from '@shell/routes/define-routes';

export default defineRoutes([
  {
    path: '/finance/banks',
    title: 'Bankalar',
    guard: 'ROLE_FINANCE_BANK',
    page: () => import('./pages/banks-page'),
    status: 'migrated',
  },
  {
    path: '/finance/banks/details/:id',
    title: 'Banka Detayı',
    guard: 'ROLE_FINANCE_BANK',
    page: () => import('./pages/account-detail-page'),
    status: 'migrated',
  },
  {
    path: '/finance/cashes',
    title: 'Kasalar',
    guard: 'ROLE_FINANCE_CASH',
    page: () => import('./pages/cashes-page'),
    status: 'migrated',
  },
  {
    path: '/finance/cashes/details/:id',
    title: 'Kasa Detayı',
    guard: 'ROLE_FINANCE_CASH',
    page: () => import('./pages/cash-detail-page'),
    status: 'migrated',
  },
]);
