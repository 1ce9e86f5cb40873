import { defineRoutes } from '@shell/routes/define-routes';
import { placeholderPage } from '@shell/routes/placeholder-page-loader';

export default defineRoutes([
  {
    path: '/site-operations/contact',
    title: 'İletişim İşlemleri',
    redirectTo: { firstAllowed: ['/site-operations/contact/info', '/site-operations/contact/list'] },
    status: 'migrated',
  },
  {
    path: '/site-operations/contact/info',
    title: 'İletişim Bilgileri',
    guard: 'ROLE_SITE_OPERATIONS_COMMUNICATION_OPERATIONS_SETTINGS',
    page: placeholderPage,
    status: 'migrated',
  },
  {
    path: '/site-operations/contact/list',
    title: 'İletişim Talepleri',
    guard: 'ROLE_SITE_OPERATIONS_COMMUNICATION_OPERATIONS_CONTACT_REQUESTS',
    page: placeholderPage,
    status: 'migrated',
  },
]);
