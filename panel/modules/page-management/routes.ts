import { defineRoutes } from '@shell/routes/define-routes';
import { placeholderPage } from '@shell/routes/placeholder-page-loader';

export default defineRoutes([
  {
    path: '/site-operations/pages',
    title: 'Sayfa Yönetimi',
    guard: 'ROLE_SITE_OPERATIONS_PAGES',
    page: placeholderPage,
    status: 'migrated',
  },
  {
    path: '/site-operations/pages/:id',
    title: 'Sayfa Düzenleyici',
    guard: 'ROLE_SITE_OPERATIONS_PAGES',
    page: placeholderPage,
    chrome: 'fullscreen',
    status: 'migrated',
  },
]);
