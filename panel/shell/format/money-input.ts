/**
 * The text of a money input: thousands grouped with ".", "," before at most two decimals.
 * Typing is kept as typed as far as possible (a trailing "," stays so the user can go on).
 */
export function formatMoneyInput(text: string): string {
  const cleaned = text.replace(/[^\d,]/g, '');
  const comma = cleaned.indexOf(',');
  const whole = (comma === -1 ? cleaned : cleaned.slice(0, comma)).replace(/^0+(?=\d)/, '');
  const fraction =
    comma === -1
      ? null
      : cleaned
          .slice(comma + 1)
          .replace(/,/g, '')
          .slice(0, 2);
  const grouped = whole.replace(/\B(?=(\d{3})+(?!\d))/g, '.');
  if (fraction === null) return grouped;
  return `${grouped || '0'},${fraction}`;
}

/** The amount typed in a money input, or null when nothing was typed. */
export function parseMoneyInput(text: string): number | null {
  const formatted = formatMoneyInput(text);
  if (formatted === '') return null;
  const number = Number(formatted.replace(/\./g, '').replace(',', '.'));
  return Number.isFinite(number) ? number : null;
}

/** The input text for a stored amount. */
export function moneyInputText(value: number | null | undefined): string {
  if (value === null || value === undefined || !Number.isFinite(value)) return '';
  const [whole, fraction] = Math.abs(value).toFixed(2).split('.');
  const text = formatMoneyInput(fraction === '00' ? whole : `${whole},${fraction}`);
  return value < 0 ? `-${text}` : text;
}

export const MONEY_INPUT_SUFFIX = ' ₺';
