import { defineRoutes } from '@shell/routes/define-routes';
import { placeholderPage } from '@shell/routes/placeholder-page-loader';

export default defineRoutes([
  { path: '/meetings', title: 'Toplantılar', redirectTo: '/meetings/parent-meeting', status: 'migrated' },
  { path: '/meetings/parent-meeting', title: 'Veli Toplantıları', page: placeholderPage, status: 'migrated' },
  {
    path: '/meetings/live/:id',
    title: 'Toplantı',
    page: placeholderPage,
    chrome: 'fullscreen',
    status: 'migrated',
  },
]);
