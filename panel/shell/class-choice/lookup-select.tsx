import { forwardRef, type SelectHTMLAttributes } from 'react';
import { cn } from '@shell/ui';
import { fieldControlClasses } from '@shell/ui/input';

export interface SelectOption {
  value: number | string;
  label: string;
}

export interface LookupSelectProps extends Omit<
  SelectHTMLAttributes<HTMLSelectElement>,
  'value' | 'onChange'
> {
  value: number | '' | undefined;
  onValueChange: (value: number | '') => void;
  options: readonly SelectOption[];
  placeholder: string;
  emptyText: string;
  /** Starts the list with an empty option labelled "-". */
  withDash?: boolean;
  loading?: boolean;
}

/** A native picker over a lookup list: keyboard and screen-reader friendly, values kept as numbers. */
export const LookupSelect = forwardRef<HTMLSelectElement, LookupSelectProps>(function LookupSelect(
  { value, onValueChange, options, placeholder, emptyText, withDash, loading, className, disabled, ...rest },
  ref,
) {
  const current = value === undefined ? '' : String(value);
  return (
    <select
      ref={ref}
      className={cn(fieldControlClasses, 'h-9', className)}
      disabled={disabled || loading}
      {...rest}
      value={current}
      onChange={(event) => {
        const raw = event.target.value;
        onValueChange(raw === '' ? '' : Number(raw));
      }}
    >
      <option value="" disabled={!withDash}>
        {withDash ? '-' : options.length === 0 ? emptyText : placeholder}
      </option>
      {options.length === 0 && withDash ? (
        <option value="" disabled>
          {emptyText}
        </option>
      ) : null}
      {options.map((option) => (
        <option key={option.value} value={String(option.value)}>
          {option.label}
        </option>
      ))}
    </select>
  );
});
