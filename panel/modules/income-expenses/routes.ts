import { defineRoutes } from '@shell/routes/define-routes';

export default defineRoutes([
  {
    path: '/finance/income',
    title: 'Gelir/Gider İşlemleri',
    redirectTo: '/finance/income/list',
    status: 'migrated',
  },
  {
    path: '/finance/income/list',
    title: 'Gelir/Gider',
    guard: 'ROLE_FINANCE_INCOME_EXPENSES',
    page: () => import('./pages/entries-page'),
    status: 'migrated',
  },
  {
    path: '/finance/income/types',
    title: 'Gelir/Gider Tipleri',
    guard: 'ROLE_FINANCE_INCOME_EXPENSES_TYPE',
    page: () => import('./pages/types-page'),
    status: 'migrated',
  },
]);
