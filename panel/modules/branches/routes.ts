import { defineRoutes } from '@shell/routes/define-routes';
import { placeholderPage } from '@shell/routes/placeholder-page-loader';

export default defineRoutes([
  {
    path: '/branches/list',
    title: 'Şubeler',
    guard: 'ROLE_BRANCHES',
    page: placeholderPage,
    status: 'migrated',
  },
  { path: '/branches', title: 'Şubeler', redirectTo: '/branches/list', status: 'migrated' },
  { path: '/branches/*', title: 'Şubeler', redirectTo: '/branches/list', status: 'migrated' },
]);
