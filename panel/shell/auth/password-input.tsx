import { forwardRef, useState } from 'react';
import { Input, type InputProps } from '../ui';

/** A password field with a button that shows or hides what was typed. */
export const PasswordInput = forwardRef<HTMLInputElement, Omit<InputProps, 'type'>>(function PasswordInput(
  { className, ...rest },
  ref,
) {
  const [visible, setVisible] = useState(false);
  return (
    <div className="relative">
      <Input
        ref={ref}
        type={visible ? 'text' : 'password'}
        className={`pr-20 ${className ?? ''}`}
        {...rest}
      />
      <button
        type="button"
        className="absolute inset-y-0 right-0 px-3 text-xs font-medium text-accent hover:underline"
        aria-pressed={visible}
        onClick={() => setVisible((shown) => !shown)}
      >
        {visible ? 'Şifreyi gizle' : 'Şifreyi göster'}
      </button>
    </div>
  );
});
