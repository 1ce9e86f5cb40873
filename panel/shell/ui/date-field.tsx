import { forwardRef, useState, type InputHTMLAttributes } from 'react';
import * as Popover from '@radix-ui/react-popover';
import { useController, type Control, type FieldValues, type Path } from 'react-hook-form';
import {
  joinDateTime,
  maskTypedClock,
  maskTypedDate,
  maskTypedTime,
  monthGrid,
  parseTypedClock,
  parseTypedDate,
  parseTypedTime,
  splitDateTime,
  today,
  typedDateText,
} from '../format';
import { cn } from './cn';
import { fieldControlClasses } from './input';

const MONTHS = [
  'Ocak',
  'Şubat',
  'Mart',
  'Nisan',
  'Mayıs',
  'Haziran',
  'Temmuz',
  'Ağustos',
  'Eylül',
  'Ekim',
  'Kasım',
  'Aralık',
];
const WEEKDAYS = [
  ['Pzt', 'Pazartesi'],
  ['Sal', 'Salı'],
  ['Çar', 'Çarşamba'],
  ['Per', 'Perşembe'],
  ['Cum', 'Cuma'],
  ['Cmt', 'Cumartesi'],
  ['Paz', 'Pazar'],
] as const;

export interface DateFieldProps extends Omit<
  InputHTMLAttributes<HTMLInputElement>,
  'value' | 'onChange' | 'type' | 'defaultValue'
> {
  /** "yyyy-MM-dd", or the empty text for no date. */
  value: string | null | undefined;
  /** The typed or picked day as "yyyy-MM-dd"; the empty text while the text is empty or not yet a date. */
  onValueChange: (value: string) => void;
  /** The first and last day the calendar offers ("yyyy-MM-dd"); a typed day is left to the form's rules. */
  min?: string;
  max?: string;
}

/**
 * The one date field of the panel: "gg.aa.yyyy" typed (dots come by themselves) or picked from a month
 * calendar whose weeks start on Monday, whatever the system's locale. Values travel as "yyyy-MM-dd", like
 * the browser's own date input.
 */
export const DateField = forwardRef<HTMLInputElement, DateFieldProps>(function DateField(
  { value, onValueChange, className, disabled, onBlur, min, max, ...rest },
  ref,
) {
  const [text, setText] = useState(() => typedDateText(value));
  const [open, setOpen] = useState(false);

  // Follow a value set from outside (a form reset, a cleared filter) without disturbing what is typed.
  const [followed, setFollowed] = useState(value);
  if (followed !== value) {
    setFollowed(value);
    if ((parseTypedDate(text) ?? '') !== (value ?? '')) setText(typedDateText(value));
  }

  const pick = (day: string) => {
    setText(typedDateText(day));
    onValueChange(day);
    setOpen(false);
  };

  return (
    <div className="relative">
      <input
        ref={ref}
        type="text"
        inputMode="numeric"
        autoComplete="off"
        placeholder="gg.aa.yyyy"
        value={text}
        disabled={disabled}
        onChange={(event) => {
          const next = maskTypedDate(event.target.value);
          setText(next);
          onValueChange(parseTypedDate(next) ?? '');
        }}
        onBlur={(event) => {
          const parsed = parseTypedDate(text);
          if (parsed) setText(typedDateText(parsed));
          onBlur?.(event);
        }}
        className={cn(fieldControlClasses, 'h-9 pr-10 tabular-nums', className)}
        {...rest}
      />
      <Popover.Root open={open} onOpenChange={setOpen}>
        <Popover.Trigger
          type="button"
          disabled={disabled}
          aria-label="Takvimi aç"
          className="absolute inset-y-0 right-0 flex w-9 items-center justify-center rounded-r-md text-app-muted hover:text-app-fg focus-visible:outline-2 focus-visible:outline-ring disabled:opacity-50"
        >
          <svg
            viewBox="0 0 24 24"
            className="size-4"
            fill="none"
            stroke="currentColor"
            strokeWidth="2"
            aria-hidden="true"
          >
            <path d="M4 5h16v16H4zM4 10h16M9 3v4m6-4v4" />
          </svg>
        </Popover.Trigger>
        <Popover.Portal>
          <Popover.Content
            align="end"
            sideOffset={4}
            className="z-50 rounded-md border border-app-border bg-app-surface p-3 text-sm text-app-fg shadow-lg"
          >
            <MonthCalendar selected={value ?? ''} onPick={pick} min={min} max={max} />
          </Popover.Content>
        </Popover.Portal>
      </Popover.Root>
    </div>
  );
});

function MonthCalendar({
  selected,
  onPick,
  min,
  max,
}: {
  selected: string;
  onPick: (day: string) => void;
  min?: string;
  max?: string;
}) {
  const start = selected || today();
  const [shown, setShown] = useState(() => ({
    year: Number(start.slice(0, 4)),
    month: Number(start.slice(5, 7)),
  }));
  const move = (months: number) =>
    setShown(({ year, month }) => {
      const index = year * 12 + month - 1 + months;
      return { year: Math.floor(index / 12), month: (index % 12) + 1 };
    });
  const now = today();
  const cells = monthGrid(shown.year, shown.month);
  const title = `${MONTHS[shown.month - 1]} ${shown.year}`;
  return (
    <div className="flex flex-col gap-2">
      <div className="flex items-center justify-between gap-2">
        <button
          type="button"
          aria-label="Önceki ay"
          className="rounded px-2 py-1 hover:bg-zinc-100 dark:hover:bg-zinc-800"
          onClick={() => move(-1)}
        >
          ‹
        </button>
        <span className="font-semibold" aria-live="polite">
          {title}
        </span>
        <button
          type="button"
          aria-label="Sonraki ay"
          className="rounded px-2 py-1 hover:bg-zinc-100 dark:hover:bg-zinc-800"
          onClick={() => move(1)}
        >
          ›
        </button>
      </div>
      <table aria-label={title} className="border-collapse text-center">
        <thead>
          <tr>
            {WEEKDAYS.map(([short, long]) => (
              <th key={short} scope="col" abbr={long} className="size-8 text-xs font-medium text-app-muted">
                {short}
              </th>
            ))}
          </tr>
        </thead>
        <tbody>
          {Array.from({ length: cells.length / 7 }, (_, week) => (
            <tr key={week}>
              {cells.slice(week * 7, week * 7 + 7).map((day, i) =>
                day ? (
                  <td key={day}>
                    <button
                      type="button"
                      aria-label={`${Number(day.slice(8))} ${MONTHS[shown.month - 1]} ${shown.year}`}
                      aria-pressed={day === selected}
                      disabled={Boolean((min && day < min) || (max && day > max))}
                      className={cn(
                        'size-8 rounded tabular-nums hover:bg-zinc-100 disabled:opacity-40 disabled:hover:bg-transparent dark:hover:bg-zinc-800',
                        day === now && 'font-semibold text-accent',
                        day === selected && 'bg-accent text-accent-foreground hover:bg-accent',
                      )}
                      onClick={() => onPick(day)}
                    >
                      {Number(day.slice(8))}
                    </button>
                  </td>
                ) : (
                  <td key={`blank-${week}-${i}`} />
                ),
              )}
            </tr>
          ))}
        </tbody>
      </table>
    </div>
  );
}

export interface FormDateFieldProps<V extends FieldValues> extends Omit<
  DateFieldProps,
  'value' | 'onValueChange' | 'name'
> {
  control: Control<V>;
  name: Path<V>;
  /** Fields validated again when this one changes. */
  deps?: Path<V>[];
}

/** The date field bound to a form's field; put it straight inside a `Field`, like a registered input. */
export function FormDateField<V extends FieldValues>({
  control,
  name,
  deps,
  ...rest
}: FormDateFieldProps<V>) {
  const {
    field: { ref, value, onChange, onBlur },
  } = useController({ control, name, rules: deps ? { deps } : undefined });
  return (
    <DateField
      {...rest}
      ref={ref}
      name={name}
      value={typeof value === 'string' ? value : ''}
      onValueChange={onChange}
      onBlur={onBlur}
    />
  );
}

export interface DateTimeFieldProps {
  /** The day's input; a `Field` around this control gives it. */
  id?: string;
  /** "yyyy-MM-ddTHH:mm", longer stored forms too ("…:00.000Z"), or the empty text. */
  value: string | null | undefined;
  /** "yyyy-MM-ddTHH:mm" once both the day and the time are complete, else the empty text. */
  onValueChange: (value: string) => void;
  /** The time input's accessible name ("Saat" unless named). */
  timeLabel?: string;
  /** The first and last day the calendar offers. */
  min?: string;
  max?: string;
  disabled?: boolean;
  'aria-invalid'?: boolean;
  'aria-describedby'?: string;
}

/**
 * A day and a time of day: the Turkish date field beside a 24-hour "ss:dd" time, whatever the system's
 * locale (the browser's own date-and-time input shows mm/dd/yyyy and AM/PM on an English system).
 */
export function DateTimeField({
  id,
  value,
  onValueChange,
  timeLabel = 'Saat',
  min,
  max,
  disabled,
  ...aria
}: DateTimeFieldProps) {
  const [day, setDay] = useState(() => splitDateTime(value).day);
  const [timeText, setTimeText] = useState(() => splitDateTime(value).time);
  const [followed, setFollowed] = useState(value);
  if (followed !== value) {
    setFollowed(value);
    if (joinDateTime(day, parseTypedTime(timeText) ?? '') !== (value ?? '').slice(0, 16)) {
      const parts = splitDateTime(value);
      setDay(parts.day);
      setTimeText(parts.time);
    }
  }
  return (
    <div className="flex gap-2">
      <div className="min-w-0 flex-1">
        <DateField
          id={id}
          value={day}
          min={min}
          max={max}
          disabled={disabled}
          {...aria}
          onValueChange={(next) => {
            setDay(next);
            onValueChange(joinDateTime(next, parseTypedTime(timeText) ?? ''));
          }}
        />
      </div>
      <input
        type="text"
        inputMode="numeric"
        autoComplete="off"
        placeholder="ss:dd"
        aria-label={timeLabel}
        value={timeText}
        disabled={disabled}
        {...aria}
        onChange={(event) => {
          const next = maskTypedTime(event.target.value);
          setTimeText(next);
          onValueChange(joinDateTime(day, parseTypedTime(next) ?? ''));
        }}
        onBlur={() => {
          const parsed = parseTypedTime(timeText);
          if (parsed) setTimeText(parsed);
        }}
        className={cn(fieldControlClasses, 'h-9 w-24 tabular-nums')}
      />
    </div>
  );
}

export interface TimeFieldProps extends Omit<
  InputHTMLAttributes<HTMLInputElement>,
  'value' | 'onChange' | 'type' | 'defaultValue'
> {
  /** "HH:mm" (or "HH:mm:ss" with `seconds`), or the empty text. */
  value: string | null | undefined;
  /** The typed time, 24-hour; the empty text while it is not yet a time. */
  onValueChange: (value: string) => void;
  /** Seconds may be typed too ("ss:dd:sn"). */
  seconds?: boolean;
}

/** A 24-hour time of day typed as "ss:dd" (colons come by themselves), whatever the system's locale. */
export const TimeField = forwardRef<HTMLInputElement, TimeFieldProps>(function TimeField(
  { value, onValueChange, seconds = false, className, onBlur, ...rest },
  ref,
) {
  const read = (text: string) => {
    const parsed = parseTypedClock(text);
    return parsed && !seconds ? parsed.slice(0, 5) : parsed;
  };
  const [text, setText] = useState(value ?? '');
  const [followed, setFollowed] = useState(value);
  if (followed !== value) {
    setFollowed(value);
    if ((read(text) ?? '') !== (value ?? '')) setText(value ?? '');
  }
  return (
    <input
      ref={ref}
      type="text"
      inputMode="numeric"
      autoComplete="off"
      placeholder={seconds ? 'ss:dd:sn' : 'ss:dd'}
      value={text}
      onChange={(event) => {
        const next = maskTypedClock(event.target.value);
        setText(next);
        onValueChange(read(next) ?? '');
      }}
      onBlur={(event) => {
        const parsed = read(text);
        if (parsed) setText(parsed);
        onBlur?.(event);
      }}
      className={cn(fieldControlClasses, 'h-9 tabular-nums', className)}
      {...rest}
    />
  );
});

/** The time field bound to a form's field; put it straight inside a `Field`, like a registered input. */
export function FormTimeField<V extends FieldValues>({
  control,
  name,
  ...rest
}: Omit<TimeFieldProps, 'value' | 'onValueChange' | 'name'> & { control: Control<V>; name: Path<V> }) {
  const {
    field: { ref, value, onChange, onBlur },
  } = useController({ control, name });
  return (
    <TimeField
      {...rest}
      ref={ref}
      name={name}
      value={typeof value === 'string' ? value : ''}
      onValueChange={onChange}
      onBlur={onBlur}
    />
  );
}
