import { useEffect, useRef, type ClipboardEvent, type KeyboardEvent } from 'react';
import { cn } from '../ui';

export interface CodeInputProps {
  value: string;
  onChange: (value: string) => void;
  onBlur?: () => void;
  /** Letters and digits, or digits only. */
  accept?: 'alphanumeric' | 'digits';
  length?: number;
  autoFocus?: boolean;
  disabled?: boolean;
  invalid?: boolean;
  /** Names the group for screen readers; each cell adds its position. */
  label: string;
  id?: string;
  'aria-describedby'?: string;
}

/** What was typed into a cell that may already hold a character (the caret after it). */
function typedInto(current: string, value: string): string {
  return current && value.length === 2 && value.startsWith(current) ? value.slice(1) : value;
}

/** A verification code typed into separate cells; typing moves on, Backspace moves back, paste fills. */
export function CodeInput({
  value,
  onChange,
  onBlur,
  accept = 'alphanumeric',
  length = 6,
  autoFocus,
  disabled,
  invalid,
  label,
  id,
  'aria-describedby': describedBy,
}: CodeInputProps) {
  const cells = useRef<(HTMLInputElement | null)[]>([]);
  const allowed = accept === 'digits' ? /[^0-9]/g : /[^0-9A-Za-z]/g;
  const chars = Array.from({ length }, (_, i) => value[i] ?? '');

  useEffect(() => {
    if (autoFocus) cells.current[0]?.focus();
  }, [autoFocus]);

  const focusCell = (index: number) => cells.current[Math.max(0, Math.min(length - 1, index))]?.focus();

  function put(index: number, typed: string) {
    const clean = typed.replace(allowed, '');
    const next = [...chars];
    if (!clean) {
      next[index] = '';
      onChange(next.join('').slice(0, length));
      return;
    }
    for (let i = 0; i < clean.length && index + i < length; i += 1) next[index + i] = clean[i];
    onChange(next.join('').replace(/\s/g, '').slice(0, length));
    focusCell(index + clean.length);
  }

  function onKeyDown(index: number, event: KeyboardEvent<HTMLInputElement>) {
    if (event.key === 'Backspace' && !chars[index] && index > 0) {
      event.preventDefault();
      const next = [...chars];
      next[index - 1] = '';
      onChange(next.join(''));
      focusCell(index - 1);
    } else if (event.key === 'ArrowLeft') focusCell(index - 1);
    else if (event.key === 'ArrowRight') focusCell(index + 1);
  }

  function onPaste(index: number, event: ClipboardEvent<HTMLInputElement>) {
    event.preventDefault();
    put(index, event.clipboardData.getData('text'));
  }

  return (
    <div role="group" aria-label={label} id={id} aria-describedby={describedBy} className="flex gap-2">
      {chars.map((char, index) => (
        <input
          key={index}
          ref={(element) => {
            cells.current[index] = element;
          }}
          value={char}
          inputMode={accept === 'digits' ? 'numeric' : 'text'}
          autoComplete={index === 0 ? 'one-time-code' : 'off'}
          aria-label={`${label}, ${index + 1}. hane`}
          aria-invalid={invalid || undefined}
          disabled={disabled}
          maxLength={length}
          className={cn(
            'h-11 w-10 rounded-md border border-app-border bg-app-surface text-center text-lg font-semibold uppercase',
            'focus-visible:border-accent aria-invalid:border-red-500 disabled:opacity-50',
          )}
          onChange={(event) => put(index, typedInto(char, event.target.value))}
          onKeyDown={(event) => onKeyDown(index, event)}
          onPaste={(event) => onPaste(index, event)}
          onFocus={(event) => event.target.select()}
          onBlur={onBlur}
        />
      ))}
    </div>
  );
}
