import { useRef, type KeyboardEvent } from 'react';
import { CloseIcon, Input, cn } from '@shell/ui';

export interface SearchFieldProps {
  value: string;
  onChange: (value: string) => void;
  /** Enter: apply at once instead of waiting for the pause. */
  onSubmit?: () => void;
  placeholder?: string;
  label?: string;
  className?: string;
}

/** The search box of a list, bound to its debounced key. */
export function SearchField({
  value,
  onChange,
  onSubmit,
  placeholder = 'Ara...',
  label,
  className,
}: SearchFieldProps) {
  const input = useRef<HTMLInputElement>(null);
  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    // An input method still composing owns its Enter.
    if (event.key === 'Enter' && !event.nativeEvent.isComposing && event.keyCode !== 229) {
      event.preventDefault();
      onSubmit?.();
    }
  };
  return (
    <div className={cn('relative', className)}>
      <Input
        ref={input}
        type="search"
        role="searchbox"
        aria-label={label ?? placeholder}
        placeholder={placeholder}
        value={value}
        onChange={(event) => onChange(event.target.value)}
        onKeyDown={onKeyDown}
        className="pr-9 [&::-webkit-search-cancel-button]:hidden"
      />
      {value !== '' ? (
        <button
          type="button"
          aria-label="Aramayı temizle"
          className="absolute top-1/2 right-2 -translate-y-1/2 rounded p-1 text-app-muted hover:text-app-fg"
          onClick={() => {
            onChange('');
            input.current?.focus();
          }}
        >
          <CloseIcon />
        </button>
      ) : null}
    </div>
  );
}
