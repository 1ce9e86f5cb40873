import { defineRoutes } from '@shell/routes/define-routes';

export default defineRoutes([
  {
    path: '/applications',
    title: 'Öğrenci İşlemleri',
    redirectTo: '/applications/registration',
    status: 'migrated',
  },
  {
    path: '/applications/registration',
    title: 'Kayıt Başvuruları',
    guard: 'ROLE_APPLICATIONS',
    page: () => import('./pages/registration-list-page'),
    status: 'migrated',
  },
  {
    path: '/applications/registration/:tabName/:id',
    title: 'Kayıt Detayı',
    guard: 'ROLE_APPLICATIONS',
    page: () => import('./pages/registration-detail-page'),
    status: 'migrated',
  },
  {
    path: '/applications/agreement',
    title: 'Sözleşme',
    guard: 'ROLE_APPLICATIONS_AGREEMENT',
    page: () => import('./pages/agreement-page'),
    status: 'migrated',
  },
  {
    path: '/applications/exam',
    title: 'Sınav İşlemleri',
    redirectTo: '/applications/exam/records',
    status: 'migrated',
  },
  {
    path: '/applications/exam/records',
    title: 'Sınav Başvuruları',
    guard: 'ROLE_APPLICATIONS_EXAM',
    page: () => import('./pages/exam-records-page'),
    status: 'migrated',
  },
  {
    path: '/applications/exam/list',
    title: 'Sınav Başvuruları',
    guard: 'ROLE_APPLICATIONS_EXAM',
    page: () => import('./pages/exam-applications-page'),
    status: 'migrated',
  },
  {
    path: '/applications/exam/sessions',
    title: 'Sınav Oturumları',
    guard: 'ROLE_APPLICATIONS_EXAM_SESSIONS',
    page: () => import('./pages/exam-sessions-page'),
    status: 'migrated',
  },
  {
    path: '/applications/other/list',
    title: 'Diğer Başvurular',
    guard: 'ROLE_APPLICATIONS_EXAM',
    page: () => import('./pages/other-applications-page'),
    status: 'migrated',
  },
]);
