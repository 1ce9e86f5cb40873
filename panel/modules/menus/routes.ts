import { defineRoutes } from '@shell/routes/define-routes';
import { placeholderPage } from '@shell/routes/placeholder-page-loader';

export default defineRoutes([
  {
    path: '/site-operations/menus',
    title: 'Menüler',
    guard: 'ROLE_SITE_OPERATIONS_MENUS',
    page: placeholderPage,
    status: 'migrated',
  },
]);
