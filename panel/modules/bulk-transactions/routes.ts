import { defineRoutes } from '@shell/routes/define-routes';

export default defineRoutes([
  {
    path: '/bulk-transactions',
    title: 'Toplu İşlemler',
    redirectTo: {
      firstAllowed: [
        '/bulk-transactions/sms',
        '/bulk-transactions/registration',
        '/bulk-transactions/payments',
      ],
    },
    status: 'migrated',
  },
  {
    path: '/bulk-transactions/sms',
    title: 'Toplu SMS İşlemleri',
    guard: 'ROLE_BULK_TRANSACTION_REGISTRATION',
    page: () => import('./pages/sms-page'),
    status: 'migrated',
  },
  {
    path: '/bulk-transactions/sms-reports',
    title: 'SMS Raporları',
    guard: 'ROLE_BULK_TRANSACTION_REGISTRATION',
    page: () => import('./pages/sms-reports-page'),
    status: 'migrated',
  },
  {
    path: '/bulk-transactions/registration',
    title: 'Toplu Öğrenci İşlemleri',
    guard: 'ROLE_BULK_TRANSACTION_REGISTRATION',
    page: () => import('./pages/registration-page'),
    status: 'migrated',
  },
  {
    path: '/bulk-transactions/payments',
    title: 'Toplu Ödeme İşlemleri',
    guard: 'ROLE_BULK_TRANSACTION_REGISTRATION',
    page: () => import('./pages/payments-page'),
    status: 'migrated',
  },
]);
