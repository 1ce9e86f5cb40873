import { useId, useMemo, useRef, useState, type InputHTMLAttributes } from 'react';
import { cn } from '@shell/ui';
import { fieldControlClasses } from '@shell/ui/input';
import {
  STUDENT_EMPTY,
  STUDENT_PLACEHOLDER,
  useStudentLookup,
  type StudentLookupOptions,
  type StudentOption,
} from '../api/student-lookup-query';

const fold = (text: string) => text.toLocaleLowerCase('tr').normalize('NFC');

/** Options whose label holds the typed text, compared without regard to Turkish case. */
export function filterStudents(options: readonly StudentOption[], text: string): StudentOption[] {
  const wanted = fold(text.trim());
  return wanted ? options.filter((option) => fold(option.label).includes(wanted)) : [...options];
}

export interface StudentComboboxProps extends Omit<
  InputHTMLAttributes<HTMLInputElement>,
  'value' | 'onChange' | 'placeholder'
> {
  options: readonly StudentOption[];
  value: number | string | '' | null | undefined;
  /** The chosen option, or null when cleared. */
  onValueChange: (value: number | string | '', option: StudentOption | null) => void;
  placeholder?: string;
  clearable?: boolean;
  loading?: boolean;
}

/** A searchable student field: type to narrow the list, arrows and Enter to choose, Escape to close. */
export function StudentCombobox({
  options,
  value,
  onValueChange,
  placeholder = STUDENT_PLACEHOLDER,
  clearable = false,
  loading = false,
  disabled,
  className,
  id,
  ...rest
}: StudentComboboxProps) {
  const generated = useId();
  const inputId = id ?? generated;
  const listId = `${inputId}-list`;
  const chosen = options.find((option) => value !== '' && value !== null && option.value === value) ?? null;
  const [typed, setTyped] = useState<string | null>(null);
  const [open, setOpen] = useState(false);
  const [active, setActive] = useState(0);
  const input = useRef<HTMLInputElement>(null);
  const shown = useMemo(() => filterStudents(options, typed ?? ''), [options, typed]);
  const text = typed ?? chosen?.label ?? '';

  const choose = (option: StudentOption | null) => {
    onValueChange(option ? option.value : '', option);
    setTyped(null);
    setOpen(false);
  };

  return (
    <div className="relative">
      <input
        ref={input}
        id={inputId}
        role="combobox"
        aria-expanded={open}
        aria-controls={listId}
        aria-autocomplete="list"
        aria-activedescendant={open && shown[active] ? `${listId}-${active}` : undefined}
        autoComplete="off"
        className={cn(fieldControlClasses, 'h-9', clearable && chosen ? 'pr-8' : '', className)}
        placeholder={loading ? 'Yükleniyor...' : placeholder}
        disabled={disabled || loading}
        value={text}
        onChange={(event) => {
          setTyped(event.target.value);
          setActive(0);
          setOpen(true);
        }}
        onFocus={() => setOpen(true)}
        onBlur={() => {
          setOpen(false);
          setTyped(null);
        }}
        onKeyDown={(event) => {
          if (event.key === 'ArrowDown' || event.key === 'ArrowUp') {
            event.preventDefault();
            setOpen(true);
            const step = event.key === 'ArrowDown' ? 1 : -1;
            setActive((current) => (shown.length ? (current + step + shown.length) % shown.length : 0));
          } else if (event.key === 'Enter' && open) {
            event.preventDefault();
            if (shown[active]) choose(shown[active]);
          } else if (event.key === 'Escape') {
            setOpen(false);
            setTyped(null);
          }
        }}
        {...rest}
      />
      {clearable && chosen && !disabled ? (
        <button
          type="button"
          aria-label="Seçimi temizle"
          className="absolute right-2 top-1/2 -translate-y-1/2 text-app-muted hover:text-app-fg"
          onMouseDown={(event) => event.preventDefault()}
          onClick={() => {
            choose(null);
            input.current?.focus();
          }}
        >
          ✕
        </button>
      ) : null}
      {open ? (
        <ul
          id={listId}
          role="listbox"
          className="absolute z-50 mt-1 max-h-64 w-full overflow-auto rounded-md border border-app-border bg-app-bg py-1 text-sm shadow-md"
        >
          {shown.length === 0 ? (
            <li role="presentation" className="px-3 py-2 text-app-muted">
              {STUDENT_EMPTY}
            </li>
          ) : (
            shown.map((option, index) => (
              <li
                key={option.value}
                id={`${listId}-${index}`}
                role="option"
                aria-selected={option.value === chosen?.value}
                className={cn('cursor-pointer px-3 py-1.5', index === active && 'bg-accent/15')}
                onMouseDown={(event) => event.preventDefault()}
                onMouseEnter={() => setActive(index)}
                onClick={() => choose(option)}
              >
                {option.label}
              </li>
            ))
          )}
        </ul>
      ) : null}
    </div>
  );
}

export interface StudentPickerProps extends Omit<StudentComboboxProps, 'options' | 'loading'> {
  lookup?: StudentLookupOptions;
}

/** The institution's definite registrations as a searchable picker (cached five minutes). */
export function StudentPicker({ lookup, ...rest }: StudentPickerProps) {
  const { options, isLoading } = useStudentLookup(lookup);
  return <StudentCombobox options={options} loading={isLoading} {...rest} />;
}
