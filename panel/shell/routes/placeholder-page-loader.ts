import type { PageLoader } from './define-routes';

/** The page of a screen that is not available in this version yet. */
export const placeholderPage: PageLoader = () => import('./placeholder-page');
