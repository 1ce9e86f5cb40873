import { defineRoutes } from '@shell/routes/define-routes';

export default defineRoutes([
  {
    path: '/periods',
    title: 'Dönemler',
    guard: 'ROLE_PERIODS',
    page: () => import('./pages/periods-page'),
    status: 'migrated',
  },
]);
