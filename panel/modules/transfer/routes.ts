import { defineRoutes } from '@shell/routes/define-routes';
import { placeholderPage } from '@shell/routes/placeholder-page-loader';

export default defineRoutes([
  {
    path: '/finance/transfer',
    title: 'Virman Hareketleri',
    guard: 'ROLE_BALANCE_TRANSFER',
    page: placeholderPage,
    status: 'migrated',
  },
]);
