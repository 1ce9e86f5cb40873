import { defineRoutes } from '@shell/routes/define-routes';

export default defineRoutes([
  {
    path: '/users',
    title: 'Kullanıcılar',
    guard: 'ROLE_USERS',
    page: () => import('./pages/users-page'),
    status: 'migrated',
  },
  {
    path: '/users/permissions',
    title: 'Roller',
    guard: 'ROLE_USERS',
    page: () => import('./pages/roles-page'),
    status: 'migrated',
  },
]);
