import { forwardRef } from 'react';
import { Input, type InputProps } from '@shell/ui';
import { formatIban, ibanInput } from './identity-checks';

export interface IbanInputProps extends Omit<InputProps, 'onChange' | 'value'> {
  /** Kept without spaces ("TR" and digits). */
  value: string;
  onValueChange: (value: string) => void;
}

/** An IBAN shown as "TR #### #### …" (groups of four) and handed back without spaces. */
export const IbanInput = forwardRef<HTMLInputElement, IbanInputProps>(function IbanInput(
  { value, onValueChange, ...rest },
  ref,
) {
  return (
    <Input
      ref={ref}
      autoComplete="off"
      spellCheck={false}
      placeholder="TR #### #### #### #### #### ####"
      {...rest}
      value={formatIban(value || 'TR')}
      onChange={(event) => onValueChange(ibanInput(event.target.value))}
    />
  );
});
