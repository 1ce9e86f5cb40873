import { defineRoutes } from '@shell/routes/define-routes';
import { placeholderPage } from '@shell/routes/placeholder-page-loader';

export default defineRoutes([
  {
    path: '/commission',
    title: 'Komisyon',
    guard: 'ROLE_COMMISSION',
    page: placeholderPage,
    status: 'migrated',
  },
]);
