import { defineRoutes } from '@shell/routes/define-routes';
import { placeholderPage } from '@shell/routes/placeholder-page-loader';

export default defineRoutes([
  { path: '/periods', title: 'Dönemler', guard: 'ROLE_PERIODS', page: placeholderPage, status: 'migrated' },
]);
