import { defineRoutes } from '@shell/routes/define-routes';
import { placeholderPage } from '@shell/routes/placeholder-page-loader';

export default defineRoutes([
  {
    path: '/site-operations/aboutus',
    title: 'Hakkımızda',
    guard: 'ROLE_SITE_OPERATIONS_ABOUT',
    page: placeholderPage,
    status: 'migrated',
  },
]);
