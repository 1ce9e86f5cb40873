import { useEffect, useState } from 'react';
import { useProgressRunning } from './progress';

const SHOW_AFTER_MS = 400;

/** A thin bar at the top of the window; short work finishes before it appears. */
export function TopProgressBar() {
  const running = useProgressRunning();
  const [late, setLate] = useState(false);
  // Work that ends hides the bar at once, and the next work waits its own delay again.
  if (!running && late) setLate(false);
  const visible = running && late;

  useEffect(() => {
    if (!running) return;
    const timer = setTimeout(() => setLate(true), SHOW_AFTER_MS);
    return () => clearTimeout(timer);
  }, [running]);

  return (
    <div
      aria-hidden="true"
      data-testid="top-progress-bar"
      className="pointer-events-none fixed inset-x-0 top-0 z-[60] h-0.5 transition-opacity duration-200"
      style={{ opacity: visible ? 1 : 0 }}
    >
      <div
        className="h-full bg-primary-700 transition-[width] duration-200 ease-out dark:bg-primary-500"
        style={{ width: visible ? '80%' : '0%' }}
      />
    </div>
  );
}
