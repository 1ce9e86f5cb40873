import { defineRoutes } from '@shell/routes/define-routes';
import { placeholderPage } from '@shell/routes/placeholder-page-loader';

export default defineRoutes([
  {
    path: '/device-operations/my-devices',
    title: 'Cihazlarım',
    guard: 'ROLE_DEVICES',
    page: placeholderPage,
    status: 'migrated',
  },
  {
    path: '/device-operations/my-devices/:id/:chip_id',
    title: 'Cihaz Detayı',
    guard: 'ROLE_DEVICES_EDIT',
    page: placeholderPage,
    status: 'migrated',
  },
  {
    path: '/device-operations/cards',
    title: 'Tanımlı Kartlar',
    guard: 'ROLE_DEVICES_DEFINED_CARDS',
    page: placeholderPage,
    status: 'migrated',
  },
  {
    path: '/device-operations',
    title: 'Cihaz İşlemleri',
    redirectTo: '/device-operations/my-devices',
    status: 'migrated',
  },
  {
    path: '/device-operations/*',
    title: 'Cihazlarım',
    redirectTo: '/device-operations/my-devices',
    status: 'migrated',
  },
]);
