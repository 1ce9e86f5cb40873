const pad = (value: number, width = 2) => String(value).padStart(width, '0');

function realDay(year: number, month: number, day: number): boolean {
  if (year < 1000 || month < 1 || month > 12 || day < 1) return false;
  return day <= new Date(Date.UTC(year, month, 0)).getUTCDate();
}

/**
 * The calendar date ("yyyy-MM-dd") a user typed into a date field: "05.03.2025", "5.3.2025" or the
 * machine form "2025-03-05" (pasted); null for anything else, an impossible day (31.04.2025) included.
 */
export function parseTypedDate(text: string): string | null {
  const typed = text.trim();
  let parts: [number, number, number] | null = null;
  const turkish = /^(\d{1,2})[./](\d{1,2})[./](\d{4})$/.exec(typed);
  if (turkish) parts = [Number(turkish[3]), Number(turkish[2]), Number(turkish[1])];
  const machine = /^(\d{4})-(\d{2})-(\d{2})$/.exec(typed);
  if (machine) parts = [Number(machine[1]), Number(machine[2]), Number(machine[3])];
  if (!parts || !realDay(...parts)) return null;
  return `${pad(parts[0], 4)}-${pad(parts[1])}-${pad(parts[2])}`;
}

/** "dd.MM.yyyy" of a "yyyy-MM-dd" value (the date part of a longer text too); the empty text otherwise. */
export function typedDateText(value: string | null | undefined): string {
  const match = /^(\d{4})-(\d{2})-(\d{2})/.exec(value ?? '');
  return match ? `${match[3]}.${match[2]}.${match[1]}` : '';
}

/**
 * The field's text while typing: digits only get their dots put in ("150320" → "15.03.20"), so a date
 * can be typed without them; anything else is kept as typed (up to ten characters).
 */
export function maskTypedDate(text: string): string {
  // Dots where the mask itself puts them count as digits typed on, so "05.0" + "22" becomes "05.02.2".
  if (/^\d+$/.test(text) || /^\d{2}\.\d+$/.test(text) || /^\d{2}\.\d{2}\.\d+$/.test(text)) {
    const digits = text.replace(/\./g, '').slice(0, 8);
    if (digits.length <= 2) return digits;
    if (digits.length <= 4) return `${digits.slice(0, 2)}.${digits.slice(2)}`;
    return `${digits.slice(0, 2)}.${digits.slice(2, 4)}.${digits.slice(4)}`;
  }
  return text.replace(/[^\d./-]/g, '').slice(0, 10);
}

/** The days of a month's calendar page, weeks from Monday: leading and trailing blanks are null. */
export function monthGrid(year: number, month: number): (string | null)[] {
  const first = new Date(Date.UTC(year, month - 1, 1));
  const lead = (first.getUTCDay() + 6) % 7;
  const length = new Date(Date.UTC(year, month, 0)).getUTCDate();
  const cells: (string | null)[] = Array.from({ length: lead }, () => null);
  for (let day = 1; day <= length; day += 1) cells.push(`${pad(year, 4)}-${pad(month)}-${pad(day)}`);
  while (cells.length % 7 !== 0) cells.push(null);
  return cells;
}

/** The time ("HH:mm", 24-hour) a user typed: "9:05", "09:05", "09.05" or "0905"; null for anything else. */
export function parseTypedTime(text: string): string | null {
  const typed = text.trim();
  const match = /^(\d{1,2})[:.]?(\d{2})$/.exec(typed);
  if (!match) return null;
  const [hour, minute] = [Number(match[1]), Number(match[2])];
  if (hour > 23 || minute > 59) return null;
  return `${pad(hour)}:${pad(minute)}`;
}

/** The time field's text while typing: four digits get their colon ("0930" → "09:30"). */
export function maskTypedTime(text: string): string {
  if (/^\d+$/.test(text)) {
    const digits = text.slice(0, 4);
    return digits.length <= 2 ? digits : `${digits.slice(0, 2)}:${digits.slice(2)}`;
  }
  return text.replace(/[^\d:.]/g, '').slice(0, 5);
}

/**
 * A day and a time as the browser's own date-and-time input gives them ("2026-12-28T10:00"), from a
 * "yyyy-MM-dd" day and an "HH:mm" time; the empty text while either is missing.
 */
export function joinDateTime(day: string, time: string): string {
  return day && time ? `${day}T${time}` : '';
}

/** The day and the time of a "yyyy-MM-ddTHH:mm…" value (seconds and a zone are left out); empty parts otherwise. */
export function splitDateTime(value: string | null | undefined): { day: string; time: string } {
  const match = /^(\d{4}-\d{2}-\d{2})[T ](\d{2}:\d{2})/.exec(value ?? '');
  return match ? { day: match[1]!, time: match[2]! } : { day: '', time: '' };
}

/**
 * A time of day typed with seconds or without ("09:05", "9.05", "0905", "09:05:30", "090530"), as "HH:mm" or
 * "HH:mm:ss" as typed; null for anything else.
 */
export function parseTypedClock(text: string): string | null {
  const typed = text.trim();
  const match = /^(\d{1,2})[:.]?(\d{2})(?:[:.]?(\d{2}))?$/.exec(typed);
  if (!match) return null;
  const [hour, minute, second] = [Number(match[1]), Number(match[2]), match[3]];
  if (hour > 23 || minute > 59 || (second !== undefined && Number(second) > 59)) return null;
  return `${pad(hour)}:${pad(minute)}${second === undefined ? '' : `:${second}`}`;
}

/** The clock field's text while typing: digits get their colons ("093015" → "09:30:15"). */
export function maskTypedClock(text: string): string {
  if (/^\d+$/.test(text) || /^\d{2}:\d+$/.test(text) || /^\d{2}:\d{2}:\d+$/.test(text)) {
    const digits = text.replace(/:/g, '').slice(0, 6);
    return (digits.match(/\d{1,2}/g) ?? []).join(':');
  }
  return text.replace(/[^\d:.]/g, '').slice(0, 8);
}
