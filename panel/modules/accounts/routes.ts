import { defineRoutes } from '@shell/routes/define-routes';

export default defineRoutes([
  {
    path: '/account/settings',
    title: 'Ayarlar',
    page: () => import('./pages/account-settings-page'),
    status: 'migrated',
  },
  { path: '/account', title: 'Ayarlar', redirectTo: '/account/settings', status: 'migrated' },
  { path: '/account/*', title: 'Ayarlar', redirectTo: '/account/settings', status: 'migrated' },
]);
