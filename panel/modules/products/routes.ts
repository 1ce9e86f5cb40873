import { defineRoutes } from '@shell/routes/define-routes';
import { placeholderPage } from '@shell/routes/placeholder-page-loader';

export default defineRoutes([
  {
    path: '/products/lists',
    title: 'Ürünler',
    guard: 'ROLE_PRODUCTS',
    page: placeholderPage,
    status: 'migrated',
  },
  {
    path: '/products/orders',
    title: 'Siparişler',
    guard: 'ROLE_PRODUCTS_CREATE',
    page: placeholderPage,
    status: 'migrated',
  },
  {
    path: '/products/order/details',
    title: 'Sipariş Detayları',
    guard: 'ROLE_PRODUCTS_CREATE',
    page: placeholderPage,
    status: 'migrated',
  },
  { path: '/products', title: 'Ürünler', redirectTo: '/products/lists', status: 'migrated' },
  { path: '/products/*', title: 'Ürünler', redirectTo: '/products/lists', status: 'migrated' },
]);
