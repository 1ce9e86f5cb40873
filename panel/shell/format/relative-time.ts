import { addUtcMonths, DAY_MS } from './calendar';
import { parseDate, type DateInput } from './parse-date';

/** The Turkish phrase for a span given as whole months and remaining milliseconds. */
export function relativePhrase(months: number, rest: number): string {
  const d = Math.round((months * 146097) / 4800);
  const seconds = Math.round(d * 86400 + rest / 1000);
  const minutes = Math.round(d * 1440 + rest / 60000);
  const hours = Math.round(d * 24 + rest / 3600000);
  const days = Math.round(d + rest / DAY_MS);
  const exactMonths = months + ((rest / DAY_MS) * 4800) / 146097;
  const monthCount = Math.round(exactMonths);
  const years = Math.round(exactMonths / 12);

  if (seconds <= 44) return 'birkaç saniye';
  if (minutes <= 1) return 'bir dakika';
  if (minutes < 45) return `${minutes} dakika`;
  if (hours <= 1) return 'bir saat';
  if (hours < 22) return `${hours} saat`;
  if (days <= 1) return 'bir gün';
  if (days < 26) return `${days} gün`;
  if (monthCount <= 1) return 'bir ay';
  if (monthCount < 11) return `${monthCount} ay`;
  if (years <= 1) return 'bir yıl';
  return `${years} yıl`;
}

/** "3 gün önce", "bir yıl sonra": the value against now (or against `base`); empty for nothing. */
export function fromNow(value: DateInput, base?: DateInput): string {
  const date = parseDate(value);
  const reference = base === undefined ? new Date() : parseDate(base);
  if (!date || !reference) return '';
  const future = date.getTime() > reference.getTime();
  const [earlier, later] = future ? [reference, date] : [date, reference];

  let months =
    12 * (later.getUTCFullYear() - earlier.getUTCFullYear()) + (later.getUTCMonth() - earlier.getUTCMonth());
  if (addUtcMonths(earlier, months).getTime() > later.getTime()) months -= 1;
  const rest = later.getTime() - addUtcMonths(earlier, months).getTime();

  const phrase = relativePhrase(months, rest);
  return future ? `${phrase} sonra` : `${phrase} önce`;
}
