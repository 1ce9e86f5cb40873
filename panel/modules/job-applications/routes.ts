import { defineRoutes } from '@shell/routes/define-routes';
import { placeholderPage } from '@shell/routes/placeholder-page-loader';

export default defineRoutes([
  {
    path: '/site-operations/job',
    title: 'İş Başvuruları',
    guard: 'ROLE_SITE_OPERATIONS_JOB_APPLICATIONS',
    page: placeholderPage,
    status: 'migrated',
  },
]);
