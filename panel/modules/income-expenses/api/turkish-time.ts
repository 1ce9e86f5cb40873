/** Turkey keeps UTC+3 all year: entry times are shown and typed in Turkish time and stored as UTC. */
const OFFSET_MS = 3 * 60 * 60 * 1000;

function shifted(utc: string): Date | null {
  const time = Date.parse(utc);
  return Number.isFinite(time) ? new Date(time + OFFSET_MS) : null;
}

/** The form's value for a stored UTC instant: Turkish wall-clock time "yyyy-MM-ddTHH:mm". */
export function formValueOf(utc: string | null | undefined): string {
  const date = utc ? shifted(utc) : null;
  return date ? date.toISOString().slice(0, 16) : '';
}

/** What an unedited save sends back: the stored instant plus three hours, with milliseconds and no zone. */
export function unchangedValueOf(utc: string | null | undefined): string {
  const date = utc ? shifted(utc) : null;
  return date ? date.toISOString().slice(0, 23) : '';
}

/** A stored instant as Turkish wall-clock text "dd.MM.yyyy HH:mm", for the lists. */
export function turkishDateTime(utc: string | null | undefined): string {
  const date = utc ? shifted(utc) : null;
  if (!date) return '';
  const iso = date.toISOString();
  return `${iso.slice(8, 10)}.${iso.slice(5, 7)}.${iso.slice(0, 4)} ${iso.slice(11, 16)}`;
}

/** Today in Turkey, "yyyy-MM-dd". */
export function turkishToday(now: number = Date.now()): string {
  return new Date(now + OFFSET_MS).toISOString().slice(0, 10);
}
