import { defineRoutes } from '@shell/routes/define-routes';
import { placeholderPage } from '@shell/routes/placeholder-page-loader';

export default defineRoutes([
  {
    path: '/general-exam',
    title: 'Sınavlar',
    redirectTo: {
      firstAllowed: [
        '/general-exam/optical/form/list',
        '/general-exam/optical/exams',
        '/general-exam/optical/exams/report',
        '/general-exam/optical/essays',
        '/general-exam/exams/list',
      ],
    },
    status: 'migrated',
  },
  {
    path: '/general-exam/optical',
    title: 'Deneme Sınavı',
    redirectTo: '/general-exam/optical/form/list',
    status: 'migrated',
  },
  {
    path: '/general-exam/exams',
    title: 'Sınav İşlemleri',
    redirectTo: '/general-exam/exams/list',
    status: 'migrated',
  },
  {
    path: '/general-exam/optical/form/list',
    title: 'Form Yönetimi',
    guard: 'ROLE_OPTICAL_FORMS',
    page: () => import('./pages/form-list-page'),
    status: 'migrated',
  },
  {
    path: '/general-exam/optical/form/designer/:id',
    title: 'Optik Form Tasarımcısı',
    guard: 'ROLE_OPTICAL_FORMS',
    page: () => import('./pages/form-designer-page'),
    status: 'migrated',
  },
  {
    path: '/general-exam/optical/exams',
    title: 'Sınavlar',
    guard: 'ROLE_OPTICAL_EXAMS',
    page: () => import('./pages/exams-page'),
    status: 'migrated',
  },
  {
    path: '/general-exam/optical/exams/report',
    title: 'Sınav Raporu',
    guard: 'ROLE_OPTICAL_EXAMS',
    page: () => import('./pages/student-history-page'),
    status: 'migrated',
  },
  {
    path: '/general-exam/optical/essays',
    title: 'Denemeler',
    guard: 'ROLE_OPTICAL_EXAMS',
    page: () => import('./pages/essays-page'),
    status: 'migrated',
  },
  {
    path: '/general-exam/optical/exam-procedures',
    title: 'Sınav İşlemleri',
    guard: 'ROLE_OPTICAL_EXAMS_CREATE',
    page: () => import('./pages/exam-procedures-page'),
    status: 'migrated',
  },
  {
    path: '/general-exam/optical/exam-details/:id',
    title: 'Sınav Sonuçları',
    guard: 'ROLE_OPTICAL_EXAMS_EDIT',
    page: () => import('./pages/exam-results-page'),
    status: 'migrated',
  },
  {
    path: '/general-exam/optical/exam-detail/report/:id',
    title: 'Öğrenci Sınav Değerlendirme Raporu',
    guard: 'ROLE_OPTICAL_EXAMS_EDIT',
    page: () => import('./pages/sheet-report-page'),
    status: 'migrated',
  },
  {
    path: '/general-exam/optical/answer-key-and-achievement-edit/:id',
    title: 'Cevap Anahtarları ve Kazanımlar',
    guard: 'ROLE_OPTICAL_EXAMS_EDIT',
    page: () => import('./pages/answer-key-page'),
    status: 'migrated',
  },
  {
    path: '/general-exam/exams/list',
    title: 'Sınavlar',
    guard: 'ROLE_EXAMS',
    page: () => import('./pages/general-exams-page'),
    status: 'migrated',
  },
  {
    path: '/general-exam/exams/list/:id',
    title: 'Sınav Değerlendirme',
    guard: 'ROLE_EXAMS_GENERAL',
    page: () => import('./pages/general-exam-evaluation-page'),
    status: 'migrated',
  },
]);
