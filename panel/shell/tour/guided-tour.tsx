import { useEffect } from 'react';
import { getSettings } from '@shell/settings';
import { appearanceStore, useAppearance } from '@shell/frame/appearance-store';
import { warn } from '@shell/platform/log';
import { focusTrail, returnFocus } from '@shell/ui/focus-return';
import { tourSteps, visibleAnchor } from './tour-steps';

export const TOUR_DELAY_MS = 1200;

/** Walks a first-time user through the frame once; closing or finishing it marks it seen. */
export function GuidedTour() {
  const { tourSeen } = useAppearance();
  const enabled = getSettings().flags.tour;
  useEffect(() => {
    if (!enabled || tourSeen) return;
    let cancelled = false;
    let stop: (() => void) | null = null;
    const markSeen = () => appearanceStore().set({ tourSeen: true });
    const timer = setTimeout(() => {
      void Promise.all([import('driver.js'), import('driver.js/dist/driver.css')])
        .then(([{ driver }]) => {
          if (cancelled) return;
          const steps = tourSteps.flatMap(({ anchor, text }) => {
            const element = visibleAnchor(anchor);
            return element ? [{ element, popover: { description: text } }] : [];
          });
          if (steps.length === 0) return;
          // Focus goes back where it stood before the tour, or to the page heading.
          const trail = focusTrail();
          const tour = driver({
            steps,
            showProgress: false,
            prevBtnText: 'Geri',
            nextBtnText: 'Sonraki',
            doneBtnText: 'Son',
            closeBtnLabel: 'Kapat',
            popoverClass: 'kelvora-tour',
            onPopoverRender: (popover) => {
              const skip = document.createElement('button');
              skip.type = 'button';
              skip.textContent = 'Geç';
              // The tour's own button class, so that "Geç" looks like "Geri" and "Sonraki" beside it.
              skip.className = 'driver-popover-footer-btn kelvora-tour-skip';
              skip.addEventListener('click', () => {
                markSeen();
                tour.destroy();
              });
              popover.footerButtons.prepend(skip);
            },
            // Closing, finishing, Escape and the overlay all come here; leaving the frame
            // stops the tour through destroy() alone, which does not count it as seen.
            onDestroyStarted: () => {
              markSeen();
              tour.destroy();
            },
            onDestroyed: () => {
              const popover = document.querySelector('.driver-popover');
              if (!cancelled) returnFocus(trail, popover);
            },
          });
          stop = () => tour.destroy();
          tour.drive();
        })
        .catch((error: unknown) => warn('Tanıtım turu', 'başlatılamadı.', error));
    }, TOUR_DELAY_MS);
    return () => {
      cancelled = true;
      clearTimeout(timer);
      stop?.();
    };
  }, [enabled, tourSeen]);
  return null;
}
