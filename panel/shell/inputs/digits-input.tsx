import { forwardRef } from 'react';
import { Input, type InputProps } from '@shell/ui';
import { digitsOnly } from './identity-checks';

export interface DigitsInputProps extends Omit<InputProps, 'onChange' | 'value'> {
  value: string;
  onValueChange: (value: string) => void;
  length: number;
}

/** A numeric field that keeps only digits, up to `length` of them. */
export const DigitsInput = forwardRef<HTMLInputElement, DigitsInputProps>(function DigitsInput(
  { value, onValueChange, length, ...rest },
  ref,
) {
  return (
    <Input
      ref={ref}
      inputMode="numeric"
      autoComplete="off"
      maxLength={length}
      {...rest}
      value={value}
      onChange={(event) => onValueChange(digitsOnly(event.target.value, length))}
    />
  );
});

export type IdentityNumberInputProps = Omit<DigitsInputProps, 'length'>;

/** The 11-digit Turkish identity number. */
export const IdentityNumberInput = forwardRef<HTMLInputElement, IdentityNumberInputProps>(
  function IdentityNumberInput(props, ref) {
    return <DigitsInput ref={ref} placeholder="###########" {...props} length={11} />;
  },
);

/** The 10-digit tax number. */
export const TaxNumberInput = forwardRef<HTMLInputElement, IdentityNumberInputProps>(
  function TaxNumberInput(props, ref) {
    return <DigitsInput ref={ref} placeholder="##########" {...props} length={10} />;
  },
);
