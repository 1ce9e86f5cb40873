import { defineRoutes } from '@shell/routes/define-routes';

export default defineRoutes([
  {
    path: '/finance/transfer',
    title: 'Virman Hareketleri',
    guard: 'ROLE_BALANCE_TRANSFER',
    page: () => import('./pages/transfers-page'),
    status: 'migrated',
  },
]);
