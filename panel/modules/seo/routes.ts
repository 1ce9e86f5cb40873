import { defineRoutes } from '@shell/routes/define-routes';
import { placeholderPage } from '@shell/routes/placeholder-page-loader';

export default defineRoutes([
  {
    path: '/site-operations/seo',
    title: 'Seo (Arama Motoru)',
    guard: 'ROLE_SITE_OPERATIONS_SEO_SETTINGS',
    page: placeholderPage,
    status: 'migrated',
  },
]);
