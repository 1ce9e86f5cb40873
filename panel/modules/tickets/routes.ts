import { defineRoutes } from '@shell/routes/define-routes';
import { placeholderPage } from '@shell/routes/placeholder-page-loader';

export default defineRoutes([
  {
    path: '/tickets',
    title: 'Destek Talepleri',
    guard: 'ROLE_SUPPORT_REQUESTS',
    page: placeholderPage,
    status: 'migrated',
  },
]);
