/** The digits of a text, at most `max` of them. */
export function digitsOnly(text: string, max = Infinity): string {
  return text.replace(/\D+/g, '').slice(0, max);
}

export const IDENTITY_LENGTH = 11;
export const TAX_NUMBER_LENGTH = 10;

/** A Turkish identity number has the form of 11 digits. */
export function isIdentityNumber(text: string): boolean {
  return /^\d{11}$/.test(text);
}

/**
 * The check digits of a Turkish identity number: the first digit is not 0, the tenth is
 * (7 × the odd-placed digits − the even-placed ones) mod 10, the eleventh the sum of the first ten mod 10.
 */
export function passesIdentityChecksum(text: string): boolean {
  if (!isIdentityNumber(text) || text[0] === '0') return false;
  const d = [...text].map(Number);
  const odd = d[0]! + d[2]! + d[4]! + d[6]! + d[8]!;
  const even = d[1]! + d[3]! + d[5]! + d[7]!;
  if ((((odd * 7 - even) % 10) + 10) % 10 !== d[9]) return false;
  return d.slice(0, 10).reduce((sum, n) => sum + n, 0) % 10 === d[10];
}

/** A tax number has the form of 10 digits. */
export function isTaxNumber(text: string): boolean {
  return /^\d{10}$/.test(text);
}

/** An IBAN as kept: upper case, without spaces. */
export function normalizeIban(text: string): string {
  return text.replace(/\s+/g, '').toUpperCase();
}

/** "TR" and up to 24 digits from whatever the user typed or pasted. */
export function ibanInput(text: string): string {
  const compact = normalizeIban(text);
  const body = compact.startsWith('TR') ? compact.slice(2) : compact;
  return `TR${digitsOnly(body, 24)}`;
}

/** "TR #### #### #### #### #### ####": the 24 digits grouped by four after the country code. */
export function formatIban(text: string): string {
  const compact = normalizeIban(text);
  if (compact.length <= 2) return compact;
  const groups = compact.slice(2).match(/.{1,4}/g) ?? [];
  return [compact.slice(0, 2), ...groups].join(' ');
}

/** ISO 13616: the country code and check digits moved to the end, letters as numbers, remainder 1 by 97. */
export function passesIbanChecksum(iban: string): boolean {
  const compact = normalizeIban(iban);
  if (!/^[A-Z]{2}\d{2}[A-Z0-9]+$/.test(compact)) return false;
  const rearranged = compact.slice(4) + compact.slice(0, 4);
  let remainder = 0;
  for (const char of rearranged) {
    const value = char >= 'A' ? String(char.charCodeAt(0) - 55) : char;
    for (const digit of value) remainder = (remainder * 10 + Number(digit)) % 97;
  }
  return remainder === 1;
}

/** A Turkish IBAN: "TR" and 24 digits passing the mod-97 check. */
export function isTurkishIban(text: string): boolean {
  const compact = normalizeIban(text);
  return /^TR\d{24}$/.test(compact) && passesIbanChecksum(compact);
}
