import { defineRoutes } from '@shell/routes/define-routes';
import { placeholderPage } from '@shell/routes/placeholder-page-loader';

export default defineRoutes([
  {
    path: '/site-operations/slide',
    title: 'Slayt',
    guard: 'ROLE_SITE_OPERATIONS_SLIDE',
    page: placeholderPage,
    status: 'migrated',
  },
]);
