import { cloneElement, isValidElement, useId, type ReactElement, type ReactNode } from 'react';
import { cn } from './cn';
import { Label } from './label';

export interface FieldProps {
  label?: ReactNode;
  /** The control's error text; the control is marked invalid and described by it. */
  error?: string;
  hint?: ReactNode;
  required?: boolean;
  className?: string;
  /** One form control; it receives the id, aria-invalid and aria-describedby. */
  children: ReactElement<Record<string, unknown>>;
}

export function Field({ label, error, hint, required, className, children }: FieldProps) {
  const generated = useId();
  const childProps = isValidElement(children) ? children.props : {};
  const id = (childProps.id as string | undefined) ?? generated;
  const hintId = hint ? `${id}-hint` : undefined;
  const errorId = error ? `${id}-error` : undefined;
  const describedBy = [childProps['aria-describedby'] as string | undefined, hintId, errorId]
    .filter(Boolean)
    .join(' ');

  const control = cloneElement(children, {
    id,
    'aria-invalid': error ? true : childProps['aria-invalid'],
    'aria-describedby': describedBy || undefined,
    'aria-required': required || childProps['aria-required'],
  });

  return (
    <div className={cn('flex flex-col gap-1.5', className)}>
      {label ? (
        <Label id={`${id}-label`} htmlFor={id} required={required}>
          {label}
        </Label>
      ) : null}
      {control}
      {hint ? (
        <p id={hintId} className="text-xs text-app-muted">
          {hint}
        </p>
      ) : null}
      {error ? (
        <p id={errorId} role="alert" className="text-xs text-red-600 dark:text-red-400">
          {error}
        </p>
      ) : null}
    </div>
  );
}
