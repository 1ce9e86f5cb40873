import { defineRoutes } from '@shell/routes/define-routes';
import { placeholderPage } from '@shell/routes/placeholder-page-loader';

export default defineRoutes([
  { path: '/account/settings', title: 'Ayarlar', page: placeholderPage, status: 'migrated' },
  { path: '/account', title: 'Ayarlar', redirectTo: '/account/settings', status: 'migrated' },
  { path: '/account/*', title: 'Ayarlar', redirectTo: '/account/settings', status: 'migrated' },
]);
