// The rules of the sign-in and registration forms, without a schema library (the sign-in forms load first).
const ATOM = "[\\p{L}\\p{N}!#$%&'*+/=?^_`{|}~-]+";
const LOCAL_PART = `(?:${ATOM}(?:\\.${ATOM})*|"(?:[^"\\\\\\r\\n]|\\\\.)*")`;
const HOST = '(?:[\\p{L}\\p{N}\\-._~]+\\.)+[\\p{L}\\p{N}\\-_~]*\\p{L}';

/** A sign-in e-mail address; letters include non-ASCII letters. */
export const EMAIL_PATTERN = new RegExp(`^${LOCAL_PART}@${HOST}$`, 'iu');

/** At least 8 characters with an ASCII capital, an ASCII small letter, a digit and any other character. */
export const STRONG_PASSWORD = /^(?=.*[A-Z])(?=.*[a-z])(?=.*[0-9])(?=.*[^A-Za-z0-9]).{8,}$/su;

export const PASSWORD_STRENGTH_MESSAGE =
  '8 Karakter, Bir Büyük Harf, Bir Küçük Harf, Bir Sayı ve Bir Özel Durum Karakteri İçermelidir';

export type Rule = readonly [test: (value: string) => boolean, message: string];

export const filled: (value: string) => boolean = (value) => value.trim() !== '';
export const atLeast = (n: number) => (value: string) => value.trim().length >= n;
export const atMost = (n: number) => (value: string) => value.trim().length <= n;

export const loginEmailRules: Rule[] = [
  [filled, 'Email adresi zorunludur'],
  [(value) => EMAIL_PATTERN.test(value.trim()), 'Geçersiz email adresi girdiniz'],
  [atLeast(3), 'Minimum 3 karakter'],
  [atMost(50), 'Maksimum 50 karakter'],
];

export const strongPasswordRule: Rule = [(value) => STRONG_PASSWORD.test(value), PASSWORD_STRENGTH_MESSAGE];

/** The check digit of a Turkish tax identity number (10 digits). */
export function isValidTaxNumber(value: string): boolean {
  if (!/^\d{10}$/.test(value)) return false;
  const digits = [...value].map(Number);
  let sum = 0;
  for (let i = 0; i < 9; i += 1) {
    const r = (digits[i] + 9 - i) % 10;
    let v = (r * 2 ** (9 - i)) % 9;
    if (r !== 0 && v === 0) v = 9;
    sum += v;
  }
  return digits[9] === (10 - (sum % 10)) % 10;
}

export { carriedFrom, isSafeReturnPath } from './return-path';
