import { defineRoutes } from '@shell/routes/define-routes';
import { placeholderPage } from '@shell/routes/placeholder-page-loader';

export default defineRoutes([
  {
    path: '/finance/banks',
    title: 'Bankalar',
    guard: 'ROLE_FINANCE_BANK',
    page: placeholderPage,
    status: 'migrated',
  },
  {
    path: '/finance/banks/details/:id',
    title: 'Banka Detayı',
    guard: 'ROLE_FINANCE_BANK',
    page: placeholderPage,
    status: 'migrated',
  },
  {
    path: '/finance/cashes',
    title: 'Kasalar',
    guard: 'ROLE_FINANCE_CASH',
    page: placeholderPage,
    status: 'migrated',
  },
  {
    path: '/finance/cashes/details/:id',
    title: 'Kasa Detayı',
    guard: 'ROLE_FINANCE_CASH',
    page: placeholderPage,
    status: 'migrated',
  },
]);
