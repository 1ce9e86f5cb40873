import { defineRoutes } from '@shell/routes/define-routes';
import { placeholderPage } from '@shell/routes/placeholder-page-loader';

export default defineRoutes([
  { path: '/release-notes', title: 'Sürüm Notları', page: placeholderPage, status: 'migrated' },
]);
