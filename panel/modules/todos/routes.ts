import { defineRoutes } from '@shell/routes/define-routes';
import { placeholderPage } from '@shell/routes/placeholder-page-loader';

export default defineRoutes([
  { path: '/todos', title: 'Notlarım', page: placeholderPage, status: 'migrated' },
]);
