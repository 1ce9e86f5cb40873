import { forwardRef, type InputHTMLAttributes, type ReactNode } from 'react';
import { cn } from './cn';

export interface SwitchProps extends Omit<
  InputHTMLAttributes<HTMLInputElement>,
  'type' | 'onChange' | 'checked'
> {
  checked: boolean;
  onCheckedChange: (checked: boolean) => void;
  /** The visible label; without one, give `aria-label`. */
  label?: ReactNode;
}

/** An on/off switch: a native checkbox with the switch role, so keyboards and screen readers know it. */
export const Switch = forwardRef<HTMLInputElement, SwitchProps>(function Switch(
  { checked, onCheckedChange, label, className, ...rest },
  ref,
) {
  const input = (
    <input
      ref={ref}
      type="checkbox"
      role="switch"
      className="h-4 w-7 cursor-pointer accent-primary disabled:cursor-not-allowed"
      {...rest}
      checked={checked}
      onChange={(event) => onCheckedChange(event.target.checked)}
    />
  );
  if (label === undefined) return input;
  return (
    <label className={cn('inline-flex items-center gap-2 text-sm', className)}>
      {input}
      <span>{label}</span>
    </label>
  );
});
