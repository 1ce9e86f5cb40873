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

/** The options under a student field: the active one marked, a mouse press never taking focus away. */
function StudentListbox({
  id,
  shown,
  active,
  multiple = false,
  isChosen,
  onHover,
  onChoose,
}: {
  id: string;
  shown: readonly StudentOption[];
  active: number;
  multiple?: boolean;
  isChosen: (option: StudentOption) => boolean;
  onHover: (index: number) => void;
  onChoose: (option: StudentOption) => void;
}) {
  return (
    <ul
      id={id}
      role="listbox"
      aria-multiselectable={multiple || undefined}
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
            id={`${id}-${index}`}
            role="option"
            aria-selected={isChosen(option)}
            className={cn(
              'flex cursor-pointer items-center gap-2 px-3 py-1.5',
              index === active && 'bg-accent/15',
            )}
            onMouseDown={(event) => event.preventDefault()}
            onMouseEnter={() => onHover(index)}
            onClick={() => onChoose(option)}
          >
            {multiple ? (
              <span aria-hidden className="w-4 text-center">
                {isChosen(option) ? '✓' : ''}
              </span>
            ) : null}
            {option.label}
          </li>
        ))
      )}
    </ul>
  );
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
        <StudentListbox
          id={listId}
          shown={shown}
          active={active}
          isChosen={(option) => option.value === chosen?.value}
          onHover={setActive}
          onChoose={choose}
        />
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

/** A chosen student of a multiple choice, as forms keep it. */
export interface ChosenStudent {
  value: number | string;
  label: string;
}

export interface StudentMultiComboboxProps extends Omit<
  InputHTMLAttributes<HTMLInputElement>,
  'value' | 'onChange' | 'placeholder'
> {
  options: readonly StudentOption[];
  value: readonly ChosenStudent[];
  onValueChange: (value: ChosenStudent[]) => void;
  placeholder?: string;
  loading?: boolean;
}

/**
 * Several students in one field: type to narrow the list, arrows and Enter to add or remove the active
 * one, Backspace in the empty field to drop the last choice, Escape to close. Each choice is listed
 * before the field with a button that removes it.
 */
export function StudentMultiCombobox({
  options,
  value,
  onValueChange,
  placeholder = STUDENT_PLACEHOLDER,
  loading = false,
  disabled,
  className,
  id,
  ...rest
}: StudentMultiComboboxProps) {
  const generated = useId();
  const inputId = id ?? generated;
  const listId = `${inputId}-list`;
  const [typed, setTyped] = useState('');
  const [open, setOpen] = useState(false);
  const [active, setActive] = useState(0);
  const input = useRef<HTMLInputElement>(null);
  const shown = useMemo(() => filterStudents(options, typed), [options, typed]);
  const chosen = new Set(value.map((student) => student.value));

  const toggle = (option: StudentOption) => {
    onValueChange(
      chosen.has(option.value)
        ? value.filter((student) => student.value !== option.value)
        : [...value, { value: option.value, label: option.label }],
    );
    setTyped('');
  };
  const remove = (student: ChosenStudent) => {
    onValueChange(value.filter((each) => each.value !== student.value));
    input.current?.focus();
  };

  return (
    <div className="relative">
      <div
        className={cn(
          fieldControlClasses,
          'flex h-auto min-h-9 flex-wrap items-center gap-1 py-1',
          disabled && 'opacity-60',
          className,
        )}
      >
        {value.length ? (
          <ul aria-label="Seçilen öğrenciler" className="contents">
            {value.map((student) => (
              <li
                key={student.value}
                className="flex items-center gap-1 rounded bg-accent/15 px-2 py-0.5 text-xs"
              >
                {student.label}
                <button
                  type="button"
                  aria-label={`${student.label} seçimini kaldır`}
                  disabled={disabled}
                  className="text-app-muted hover:text-app-fg"
                  onClick={() => remove(student)}
                >
                  ✕
                </button>
              </li>
            ))}
          </ul>
        ) : null}
        <input
          ref={input}
          id={inputId}
          role="combobox"
          aria-expanded={open}
          aria-controls={listId}
          aria-autocomplete="list"
          aria-activedescendant={open && shown[active] ? `${listId}-${active}` : undefined}
          autoComplete="off"
          className="min-w-32 flex-1 bg-transparent outline-none"
          placeholder={loading ? 'Yükleniyor...' : value.length ? '' : placeholder}
          disabled={disabled || loading}
          value={typed}
          onChange={(event) => {
            setTyped(event.target.value);
            setActive(0);
            setOpen(true);
          }}
          onFocus={() => setOpen(true)}
          onBlur={() => {
            setOpen(false);
            setTyped('');
          }}
          onKeyDown={(event) => {
            if (event.key === 'ArrowDown' || event.key === 'ArrowUp') {
              event.preventDefault();
              setOpen(true);
              const step = event.key === 'ArrowDown' ? 1 : -1;
              setActive((current) => (shown.length ? (current + step + shown.length) % shown.length : 0));
            } else if (event.key === 'Enter' && open) {
              event.preventDefault();
              if (shown[active]) toggle(shown[active]);
            } else if (event.key === 'Backspace' && typed === '' && value.length) {
              onValueChange(value.slice(0, -1));
            } else if (event.key === 'Escape' && open) {
              // The list closes first; a second Escape reaches the dialog around the field.
              event.stopPropagation();
              setOpen(false);
              setTyped('');
            }
          }}
          {...rest}
        />
      </div>
      {open ? (
        <StudentListbox
          id={listId}
          shown={shown}
          active={active}
          multiple
          isChosen={(option) => chosen.has(option.value)}
          onHover={setActive}
          onChoose={toggle}
        />
      ) : null}
    </div>
  );
}

export interface StudentMultiPickerProps extends Omit<StudentMultiComboboxProps, 'options' | 'loading'> {
  lookup?: StudentLookupOptions;
  /** Keeps only the students this returns true for (for example those of an active period). */
  only?: (option: StudentOption) => boolean;
}

/** The institution's definite registrations as a searchable multiple choice (cached five minutes). */
export function StudentMultiPicker({ lookup, only, ...rest }: StudentMultiPickerProps) {
  const { options, isLoading } = useStudentLookup(lookup);
  const offered = useMemo(() => (only ? options.filter(only) : options), [options, only]);
  return <StudentMultiCombobox options={offered} loading={isLoading} {...rest} />;
}
