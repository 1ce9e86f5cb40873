import { defineRoutes } from '@shell/routes/define-routes';
import { placeholderPage } from '@shell/routes/placeholder-page-loader';

export default defineRoutes([
  {
    path: '/site-operations/founders',
    title: 'Kurucular',
    guard: 'ROLE_SITE_OPERATIONS_FOUNDERS',
    page: placeholderPage,
    status: 'migrated',
  },
]);
