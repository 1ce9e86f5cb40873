import { defineRoutes } from '@shell/routes/define-routes';
import { placeholderPage } from '@shell/routes/placeholder-page-loader';

export default defineRoutes([
  { path: '/email/:box', title: 'E-Posta', page: placeholderPage, status: 'migrated' },
  {
    path: '/email/details/:box/:account_id/:uid',
    title: 'E-Posta Detayı',
    page: placeholderPage,
    status: 'migrated',
  },
  { path: '/email', title: 'E-Posta', redirectTo: '/email/inbox', status: 'migrated' },
  { path: '/email/*', title: 'E-Posta', redirectTo: '/email/inbox', status: 'migrated' },
]);
