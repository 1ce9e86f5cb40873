import { defineRoutes } from '@shell/routes/define-routes';
import { placeholderPage } from '@shell/routes/placeholder-page-loader';

export default defineRoutes([
  {
    path: '/site-operations/announcement',
    title: 'Duyuru İşlemleri',
    redirectTo: '/site-operations/announcement/list',
    status: 'migrated',
  },
  {
    path: '/site-operations/announcement/list',
    title: 'Duyurular',
    guard: 'ROLE_SITE_OPERATIONS_ANNOUNCEMENTS',
    page: placeholderPage,
    status: 'migrated',
  },
  {
    path: '/site-operations/announcement/types',
    title: 'Duyuru Tipleri',
    guard: 'ROLE_SITE_OPERATIONS_ANNOUNCEMENTS_TYPE',
    page: placeholderPage,
    status: 'migrated',
  },
]);
