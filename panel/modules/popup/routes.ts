import { defineRoutes } from '@shell/routes/define-routes';
import { placeholderPage } from '@shell/routes/placeholder-page-loader';

export default defineRoutes([
  {
    path: '/site-operations/popup',
    title: 'Popup',
    guard: 'ROLE_SITE_OPERATIONS_POPUP',
    page: placeholderPage,
    status: 'migrated',
  },
]);
