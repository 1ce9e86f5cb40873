import { defineRoutes } from '@shell/routes/define-routes';

export default defineRoutes([
  {
    path: '/lessons',
    title: 'Dersler',
    redirectTo: {
      firstAllowed: [
        '/lessons/management',
        '/lessons/classes',
        '/lessons/branch',
        '/lessons/timetable',
        '/lessons/examination',
      ],
    },
    status: 'migrated',
  },
  {
    path: '/lessons/management',
    title: 'Dersler',
    guard: 'ROLE_LESSONS_MANAGEMENT',
    page: () => import('./pages/lessons-page'),
    status: 'migrated',
  },
  {
    path: '/lessons/classes',
    title: 'Sınıflar',
    guard: 'ROLE_LESSONS_CLASSES',
    page: () => import('./pages/classes-page'),
    status: 'migrated',
  },
  {
    path: '/lessons/branch',
    title: 'Şubeler',
    guard: 'ROLE_LESSONS_BRANCH',
    page: () => import('./pages/branches-page'),
    status: 'migrated',
  },
  {
    path: '/lessons/timetable',
    title: 'Ders Programı',
    guard: 'ROLE_LESSONS_TIMETABLE',
    page: () => import('./timetable/pages/timetable-documents-page'),
    status: 'migrated',
  },
  {
    path: '/lessons/timetable/create',
    title: 'Ders Programı Oluştur',
    guard: 'ROLE_LESSONS_TIMETABLE',
    page: () => import('./timetable/pages/timetable-builder-page'),
    status: 'migrated',
  },
  {
    path: '/lessons/examination',
    title: 'Yoklama',
    guard: 'ROLE_LESSONS_EXAMINATION',
    page: () => import('./pages/attendance-page'),
    status: 'migrated',
  },
]);
