import { Outlet } from 'react-router';
import { MenuProvider } from '@shell/menu';
import { GlobalSearch } from '@shell/search';
import { GuidedTour } from '@shell/tour/guided-tour';
import { AppearancePanel } from './appearance-panel';
import { ScrollOnNavigate, ScrollToTopButton } from './scroll';
import { SkipLink } from './skip-link';

/** Everything a signed-in page sits in, whichever layout draws it. */
export function ShellFrame() {
  return (
    <MenuProvider>
      <SkipLink />
      <ScrollOnNavigate />
      <Outlet />
      <GlobalSearch />
      <ScrollToTopButton />
      <AppearancePanel />
      <GuidedTour />
    </MenuProvider>
  );
}
