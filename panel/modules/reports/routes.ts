import { defineRoutes } from '@shell/routes/define-routes';
import { placeholderPage } from '@shell/routes/placeholder-page-loader';

export default defineRoutes([
  {
    path: '/reports',
    title: 'Raporlama',
    redirectTo: {
      firstAllowed: [
        '/reports/user',
        '/reports/registration',
        '/reports/payment_statements',
        '/reports/stock',
        '/reports/employee',
        '/reports/lesson',
        '/reports/attendance',
        '/reports/exam',
        '/reports/homework',
        '/reports/risk',
      ],
    },
    status: 'migrated',
  },
  {
    path: '/reports/user',
    title: 'Kullanıcı Raporu',
    guard: 'ROLE_REPORTS_USER_REPORT',
    page: placeholderPage,
    status: 'migrated',
  },
  {
    path: '/reports/registration',
    title: 'Başvuru Raporu',
    guard: 'ROLE_REPORTS_APPLICATION_REPORT',
    page: placeholderPage,
    status: 'migrated',
  },
  {
    path: '/reports/payment_statements',
    title: 'Finans Raporu',
    guard: 'ROLE_REPORTS_FINANCE_REPORT',
    page: () => import('./pages/finance-report-page'),
    status: 'migrated',
  },
  {
    path: '/reports/stock',
    title: 'Stok Raporu',
    guard: 'ROLE_REPORTS_STOCK_REPORT',
    page: placeholderPage,
    status: 'migrated',
  },
  {
    path: '/reports/employee',
    title: 'Personel Raporu',
    guard: 'ROLE_REPORTS_EMPLOYEE_REPORT',
    page: placeholderPage,
    status: 'migrated',
  },
  {
    path: '/reports/lesson',
    title: 'Ders Raporu',
    guard: 'ROLE_REPORTS_LESSON_REPORT',
    page: placeholderPage,
    status: 'migrated',
  },
  {
    path: '/reports/attendance',
    title: 'Devamsızlık Raporu',
    guard: 'ROLE_REPORTS_ATTENDANCE_REPORT',
    page: placeholderPage,
    status: 'migrated',
  },
  {
    path: '/reports/exam',
    title: 'Sınav Raporu',
    guard: 'ROLE_REPORTS_EXAM_REPORT',
    page: placeholderPage,
    status: 'migrated',
  },
  {
    path: '/reports/homework',
    title: 'Ödev Raporu',
    guard: 'ROLE_REPORTS_HOMEWORK_REPORT',
    page: placeholderPage,
    status: 'migrated',
  },
  {
    path: '/reports/risk',
    title: 'Öğrenci Risk Raporu',
    guard: 'ROLE_REPORTS_RISK_REPORT',
    page: placeholderPage,
    status: 'migrated',
  },
]);
