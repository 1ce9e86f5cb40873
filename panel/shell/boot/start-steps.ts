import { platform } from '../platform';
import { ensureBootstrapped } from '../session/session-actions';
import { preloadStartup } from '../routes/startup-preload';

/**
 * The work done before the application root renders, in order. Each step may throw; the
 * boot then shows the error screen, whose "Tekrar Dene" runs every step again.
 */
export type StartStep = () => Promise<void> | void;

export const startSteps: StartStep[] = [
  () => platform.init(),
  // Restores the persisted session.
  () => ensureBootstrapped(),
  // Fetches the saved layout's code and the current route's page module in advance.
  () => preloadStartup(),
];
