import { defineRoutes } from '@shell/routes/define-routes';
import { placeholderPage } from '@shell/routes/placeholder-page-loader';

export default defineRoutes([
  {
    path: '/site-operations/design',
    title: 'Site Tasarımı',
    guard: { anyOf: ['ROLE_SITE_OPERATIONS_DESIGN', 'ROLE_SITE_OPERATIONS_PUBLISH'] },
    page: placeholderPage,
    status: 'migrated',
  },
  {
    path: '/site-operations/design/templates',
    title: 'Şablon Galerisi',
    guard: 'ROLE_SITE_OPERATIONS_DESIGN',
    page: placeholderPage,
    status: 'migrated',
  },
  {
    path: '/site-operations/design/settings',
    title: 'Tema ve Site Ayarları',
    guard: { anyOf: ['ROLE_SITE_OPERATIONS_DESIGN', 'ROLE_SITE_OPERATIONS_PUBLISH'] },
    page: placeholderPage,
    status: 'migrated',
  },
  {
    path: '/site-operations/design/pages/:id',
    title: 'Sayfa Düzenleyici',
    guard: 'ROLE_SITE_OPERATIONS_DESIGN',
    page: placeholderPage,
    chrome: 'fullscreen',
    status: 'migrated',
  },
  {
    path: '/site-operations',
    title: 'Web Sitesi',
    guard: 'ROLE_SITE_OPERATIONS',
    page: placeholderPage,
    status: 'migrated',
  },
]);
