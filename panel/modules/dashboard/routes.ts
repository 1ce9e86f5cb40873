import { defineRoutes } from '@shell/routes/define-routes';

const dashboardPage = () => import('./pages/dashboard-page');

export default defineRoutes([
  { path: '/dashboard', title: 'Anasayfa', guard: 'ROLE_DASHBOARD', page: dashboardPage, status: 'migrated' },
  { path: '/dashboard/*', title: 'Anasayfa', redirectTo: '/dashboard', status: 'migrated' },
]);
