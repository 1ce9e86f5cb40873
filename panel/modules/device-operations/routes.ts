import { defineRoutes } from '@shell/routes/define-routes';

export default defineRoutes([
  {
    path: '/device-operations/my-devices',
    title: 'Cihazlarım',
    guard: 'ROLE_DEVICES',
    page: () => import('./pages/devices-page'),
    status: 'migrated',
  },
  {
    path: '/device-operations/my-devices/:id/:chip_id',
    title: 'Cihaz Detayı',
    guard: 'ROLE_DEVICES_EDIT',
    page: () => import('./pages/device-detail-page'),
    status: 'migrated',
  },
  {
    path: '/device-operations/cards',
    title: 'Tanımlı Kartlar',
    guard: 'ROLE_DEVICES_DEFINED_CARDS',
    page: () => import('./pages/cards-page'),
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
