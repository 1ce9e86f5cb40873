import { createRoot, type Root } from 'react-dom/client';
import { AppRoot } from '../app/app-root';
import { FatalErrorScreen } from './fatal-error-screen';
import { startSteps, type StartStep } from './start-steps';

export const MISSING_ROOT_MESSAGE = 'index.html içinde #root öğesi yok.';

async function runSteps(steps: readonly StartStep[]) {
  for (const step of steps) await step();
}

/** Starts the panel in the page's #root: runs the start steps, then renders the application or the error screen. */
export async function boot(
  doc: Document = document,
  steps: readonly StartStep[] = startSteps,
): Promise<Root> {
  const element = doc.getElementById('root');
  if (!element) throw new Error(MISSING_ROOT_MESSAGE);
  const root = createRoot(element);

  const start = async () => {
    try {
      await runSteps(steps);
    } catch (error) {
      console.error(error);
      root.render(<FatalErrorScreen onRetry={() => void start()} />);
      return;
    }
    root.render(<AppRoot />);
  };

  await start();
  return root;
}
