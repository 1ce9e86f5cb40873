import { defineRoutes } from '@shell/routes/define-routes';
import { placeholderPage } from '@shell/routes/placeholder-page-loader';

export default defineRoutes([
  { path: '/users', title: 'Kullanıcılar', guard: 'ROLE_USERS', page: placeholderPage, status: 'migrated' },
  {
    path: '/users/permissions',
    title: 'Roller',
    guard: 'ROLE_USERS',
    page: placeholderPage,
    status: 'migrated',
  },
]);
