import { defineRoutes } from '@shell/routes/define-routes';

export default defineRoutes([
  { path: '/employees', title: 'Personel İşlemleri', redirectTo: '/employees/lists', status: 'migrated' },
  {
    path: '/employees/lists',
    title: 'Personel Yönetimi',
    page: () => import('./pages/employees-page'),
    status: 'migrated',
  },
  {
    path: '/employees/majors',
    title: 'Branş Yönetimi',
    page: () => import('./pages/majors-page'),
    status: 'migrated',
  },
  {
    path: '/employees/lists/detail/:id',
    title: 'Personel Detayı',
    page: () => import('./pages/employee-detail-page'),
    status: 'migrated',
  },
]);
