import { defineRoutes } from '@shell/routes/define-routes';
import { placeholderPage } from '@shell/routes/placeholder-page-loader';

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
    page: placeholderPage,
    status: 'migrated',
  },
  {
    path: '/bulk-transactions/sms-reports',
    title: 'SMS Raporları',
    guard: 'ROLE_BULK_TRANSACTION_REGISTRATION',
    page: placeholderPage,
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
