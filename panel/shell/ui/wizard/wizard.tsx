import { useRef, useState, type ReactNode } from 'react';
import { Button } from '../button';
import { cn } from '../cn';

export interface WizardStep {
  id: string;
  title: string;
  description?: string;
  content: ReactNode;
  /** Checks the step's own fields; the wizard stays on the step when it answers false. */
  validate?: () => boolean | Promise<boolean>;
  /** Runs after a successful check, before the next step is shown. */
  onNext?: () => void | Promise<void>;
}

export interface WizardProps {
  steps: WizardStep[];
  /** Runs when the last step's check passes. */
  onFinish: () => void | Promise<void>;
  nextLabel?: string;
  backLabel?: string;
  /** The last step's button. */
  finishLabel?: string;
  /** Disables every button, as while the page's own work runs. */
  busy?: boolean;
  /** Once finished for good: the buttons stay disabled. */
  done?: boolean;
  /** Told whenever another step is shown. */
  onStepChange?: (index: number) => void;
  className?: string;
}

/**
 * Numbered steps, each checked on its own before moving on. Every step stays mounted (so typed
 * values survive going back and forth); the step bar only jumps back.
 */
export function Wizard({
  steps,
  onFinish,
  nextLabel = 'Devam et',
  backLabel = 'Geri',
  finishLabel = 'Tamamla',
  busy = false,
  done = false,
  onStepChange,
  className,
}: WizardProps) {
  const [current, setCurrentState] = useState(0);
  const setCurrent = (next: number | ((index: number) => number)) => {
    const index = typeof next === 'function' ? next(current) : next;
    setCurrentState(index);
    onStepChange?.(index);
  };
  const [working, setWorking] = useState(false);
  const running = useRef(false);
  const disabled = busy || working || done;
  const last = current === steps.length - 1;

  async function advance() {
    if (running.current || disabled) return;
    running.current = true;
    setWorking(true);
    try {
      const step = steps[current];
      if (step.validate && !(await step.validate())) return;
      if (last) {
        await onFinish();
        return;
      }
      await step.onNext?.();
      setCurrent((index) => Math.min(index + 1, steps.length - 1));
    } finally {
      running.current = false;
      setWorking(false);
    }
  }

  return (
    <div className={cn('flex flex-col gap-6', className)}>
      <ol className="flex flex-wrap gap-2" aria-label="Adımlar">
        {steps.map((step, index) => (
          <li key={step.id} className="min-w-0 flex-1">
            <button
              type="button"
              disabled={index >= current || disabled}
              aria-current={index === current ? 'step' : undefined}
              onClick={() => setCurrent(index)}
              className={cn(
                'flex w-full items-center gap-2 rounded-md border px-3 py-2 text-left text-sm',
                index === current ? 'border-accent bg-primary-50 dark:bg-primary-950' : 'border-app-border',
                index < current && !disabled ? 'hover:bg-zinc-50 dark:hover:bg-zinc-900' : 'cursor-default',
              )}
            >
              <span
                className={cn(
                  'flex size-6 shrink-0 items-center justify-center rounded-full text-xs font-semibold',
                  index <= current ? 'bg-accent text-accent-foreground' : 'bg-zinc-100 dark:bg-zinc-800',
                )}
              >
                {index + 1}
              </span>
              <span className="min-w-0">
                <span className="block truncate font-medium">{step.title}</span>
                {step.description ? (
                  <span className="block truncate text-xs text-app-muted">{step.description}</span>
                ) : null}
              </span>
            </button>
          </li>
        ))}
      </ol>
      {steps.map((step, index) => (
        <section
          key={step.id}
          hidden={index !== current}
          aria-label={step.title}
          data-step={step.id}
          className="flex flex-col gap-4"
        >
          {step.content}
        </section>
      ))}
      <div className="flex justify-between gap-2">
        <Button
          variant="outline"
          disabled={current === 0 || disabled}
          onClick={() => setCurrent((i) => Math.max(0, i - 1))}
        >
          {backLabel}
        </Button>
        <Button
          type="submit"
          loading={working || busy}
          disabled={done}
          onClick={(event) => {
            event.preventDefault();
            void advance();
          }}
        >
          {last ? finishLabel : nextLabel}
        </Button>
      </div>
    </div>
  );
}
