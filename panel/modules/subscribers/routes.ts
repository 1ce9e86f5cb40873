import { defineRoutes } from '@shell/routes/define-routes';
import { placeholderPage } from '@shell/routes/placeholder-page-loader';

export default defineRoutes([
  {
    path: '/site-operations/subscribers',
    title: 'Aboneler',
    guard: 'ROLE_SITE_OPERATIONS_SUBSCRIBERS',
    page: placeholderPage,
    status: 'migrated',
  },
]);
