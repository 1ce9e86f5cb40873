import { forwardRef, useEffect, useState, type InputHTMLAttributes } from 'react';
import { formatMoneyInput, moneyInputText, MONEY_INPUT_SUFFIX, parseMoneyInput } from '../format';
import { cn } from './cn';
import { fieldControlClasses } from './input';

export interface MoneyInputProps extends Omit<
  InputHTMLAttributes<HTMLInputElement>,
  'value' | 'onChange' | 'type'
> {
  value: number | null | undefined;
  onChange: (value: number | null) => void;
}

/** An amount in Turkish form ("1.250,50 ₺"): "." groups thousands, "," starts at most two decimals. */
export const MoneyInput = forwardRef<HTMLInputElement, MoneyInputProps>(function MoneyInput(
  { value, onChange, className, ...rest },
  ref,
) {
  const [text, setText] = useState(() => moneyInputText(value));

  // Follow a value set from outside (a form reset) without disturbing what is being typed.
  useEffect(() => {
    if (parseMoneyInput(text) !== (value ?? null)) setText(moneyInputText(value));
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [value]);

  return (
    <div className="relative">
      <input
        ref={ref}
        type="text"
        inputMode="decimal"
        autoComplete="off"
        value={text}
        onChange={(event) => {
          const next = formatMoneyInput(event.target.value);
          setText(next);
          onChange(parseMoneyInput(next));
        }}
        className={cn(fieldControlClasses, 'h-9 pr-8 text-right tabular-nums', className)}
        {...rest}
      />
      <span
        className="pointer-events-none absolute inset-y-0 right-3 flex items-center text-sm text-app-muted"
        aria-hidden="true"
      >
        {MONEY_INPUT_SUFFIX.trim()}
      </span>
    </div>
  );
});
