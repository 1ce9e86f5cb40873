import { defineRoutes } from '@shell/routes/define-routes';
import { placeholderPage } from '@shell/routes/placeholder-page-loader';

export default defineRoutes([
  { path: '/finance/current-accounts', title: 'Cari Hesaplar', page: placeholderPage, status: 'migrated' },
  {
    path: '/finance/current-accounts/lists/detail/:id',
    title: 'Cari Hesap Detayı',
    page: placeholderPage,
    status: 'migrated',
  },
]);
