import { defineRoutes } from '@shell/routes/define-routes';
import { placeholderPage } from '@shell/routes/placeholder-page-loader';

export default defineRoutes([
  {
    path: '/crm',
    title: 'Ön Kayıt Takibi (CRM)',
    guard: 'ROLE_APPLICATIONS',
    page: placeholderPage,
    status: 'migrated',
  },
  { path: '/crm/*', title: 'Ön Kayıt Takibi (CRM)', redirectTo: '/crm', status: 'migrated' },
]);
