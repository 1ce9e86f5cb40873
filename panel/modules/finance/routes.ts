import { defineRoutes } from '@shell/routes/define-routes';

export default defineRoutes([
  {
    path: '/finance/operations',
    title: 'Ödemeler',
    redirectTo: '/finance/operations/lists',
    status: 'migrated',
  },
  {
    path: '/finance/operations/lists',
    title: 'Ödemeler',
    guard: 'ROLE_FINANCE_PAYMENT',
    page: () => import('./pages/payments-page'),
    status: 'migrated',
  },
  {
    path: '/finance/operations/create',
    title: 'Ödeme Oluştur',
    guard: 'ROLE_FINANCE_PAYMENT_CREATE',
    page: () => import('./pages/payment-create-page'),
    status: 'migrated',
  },
  {
    path: '/finance/operations/debt-inquiry',
    title: 'Ödeme Hareketleri',
    guard: 'ROLE_FINANCE_PAYMENT_INQUIRE_ABOUT_DEBT',
    page: () => import('./pages/debt-inquiry-page'),
    status: 'migrated',
  },
  {
    path: '/finance/operations/e-arsiv',
    title: 'E-Arşiv',
    guard: 'ROLE_FINANCE_PAYMENT_GIB',
    page: () => import('./pages/earchive-page'),
    status: 'migrated',
  },
  {
    path: '/finance/operations/online-details/:id',
    title: 'Ödeme Detayları',
    guard: 'ROLE_FINANCE_PAYMENT',
    page: () => import('./pages/online-details-page'),
    status: 'migrated',
  },
  {
    path: '/finance/operations/completed-payments',
    title: 'Ödemesi Tamamlananlar',
    guard: 'ROLE_FINANCE_PAYMENT',
    page: () => import('./pages/completed-payments-page'),
    status: 'migrated',
  },
  {
    path: '/finance/operations/end-of-day-report',
    title: 'Gün Sonu Raporu',
    guard: 'ROLE_FINANCE_PAYMENT_END_OF_DAY_REPORT',
    page: () => import('./pages/end-of-day-report-page'),
    status: 'migrated',
  },
]);
