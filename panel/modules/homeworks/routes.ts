import { defineRoutes } from '@shell/routes/define-routes';

export default defineRoutes([
  {
    path: '/homework',
    title: 'Ödev İşlemleri',
    redirectTo: { firstAllowed: ['/homework/lists', '/homework/evaluation'] },
    status: 'migrated',
  },
  {
    path: '/homework/lists',
    title: 'Ödevler',
    guard: 'ROLE_HOMEWORKS',
    page: () => import('./pages/homework-list-page'),
    status: 'migrated',
  },
  {
    path: '/homework/evaluation',
    title: 'Ödev Değerlendirme',
    guard: 'ROLE_HOMEWORKS_EVALUATION',
    page: () => import('./pages/homework-evaluation-page'),
    status: 'migrated',
  },
  {
    path: '/homework/detail/:id',
    title: 'Ödev Detayları',
    guard: 'ROLE_HOMEWORKS',
    page: () => import('./pages/homework-detail-page'),
    status: 'migrated',
  },
  {
    path: '/homework/evaluate/:id/:classes_id/:classes_branch_id',
    title: 'Ödev Değerlendirme',
    guard: 'ROLE_HOMEWORKS',
    page: () => import('./pages/homework-evaluate-page'),
    status: 'migrated',
  },
  {
    path: '/homework/evaluate/:id/:registration_ids',
    title: 'Ödev Değerlendirme',
    guard: 'ROLE_HOMEWORKS',
    page: () => import('./pages/homework-evaluate-page'),
    status: 'migrated',
  },
]);
