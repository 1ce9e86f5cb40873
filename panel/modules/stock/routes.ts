import { defineRoutes } from '@shell/routes/define-routes';
import { placeholderPage } from '@shell/routes/placeholder-page-loader';

export default defineRoutes([
  {
    path: '/stock/items',
    title: 'Ürünler',
    guard: 'ROLE_STOCK_ITEMS',
    page: placeholderPage,
    status: 'migrated',
  },
  {
    path: '/stock/categories',
    title: 'Kategoriler',
    guard: 'ROLE_STOCK_CATEGORIES',
    page: placeholderPage,
    status: 'migrated',
  },
  {
    path: '/stock/movements',
    title: 'Stok Hareketleri',
    guard: 'ROLE_STOCK_MOVEMENTS',
    page: placeholderPage,
    status: 'migrated',
  },
  { path: '/stock', title: 'Stok Yönetimi', redirectTo: '/stock/items', status: 'migrated' },
  { path: '/stock/*', title: 'Ürünler', redirectTo: '/stock/items', status: 'migrated' },
]);
