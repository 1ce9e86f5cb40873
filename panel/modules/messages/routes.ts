import { defineRoutes } from '@shell/routes/define-routes';
import { placeholderPage } from '@shell/routes/placeholder-page-loader';

export default defineRoutes([
  { path: '/messages/private-chat', title: 'Mesajlaşma', page: placeholderPage, status: 'migrated' },
  {
    path: '/messages/contact',
    title: 'Mesajlaşma',
    redirectTo: '/messages/private-chat',
    status: 'migrated',
  },
  { path: '/messages', title: 'Mesajlaşma', redirectTo: '/messages/private-chat', status: 'migrated' },
  { path: '/messages/*', title: 'Mesajlaşma', redirectTo: '/messages/private-chat', status: 'migrated' },
]);
