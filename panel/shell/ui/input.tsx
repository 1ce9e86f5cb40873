import { forwardRef, type InputHTMLAttributes } from 'react';
import { cn } from './cn';

export const fieldControlClasses = cn(
  'w-full rounded-md border border-app-border bg-app-surface px-3 text-sm text-app-fg',
  'placeholder:text-zinc-400 disabled:cursor-not-allowed disabled:opacity-50',
  'aria-invalid:border-red-500 focus-visible:border-accent',
);

export type InputProps = InputHTMLAttributes<HTMLInputElement>;

export const Input = forwardRef<HTMLInputElement, InputProps>(function Input({ className, ...rest }, ref) {
  return <input ref={ref} className={cn(fieldControlClasses, 'h-9', className)} {...rest} />;
});
