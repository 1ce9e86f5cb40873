const BY_LAST_DIGIT = ["'inci", "'nci", "'üncü", "'üncü", "'inci", "'ncı", "'nci", "'inci", "'uncu"];
const BY_TENS_DIGIT = ["'uncu", "'nci", "'uncu", "'ıncı", "'nci", "'ıncı", "'inci", "'inci", "'ıncı"];

/**
 * The Turkish ordinal suffix of a rank, as in "23'üncü": it follows the vowel harmony of the number's
 * last spoken word (bir, on, yüz, bin, milyon, milyar). Empty for anything but a positive integer.
 */
export function ordinalSuffix(n: unknown): string {
  if (typeof n !== 'number' || !Number.isSafeInteger(n) || n <= 0) return '';
  if (n % 10 !== 0) return BY_LAST_DIGIT[(n % 10) - 1]!;
  if (n % 100 !== 0) return BY_TENS_DIGIT[(Math.floor(n / 10) % 10) - 1]!;
  if (n % 1000 !== 0) return "'üncü";
  if (n % 1_000_000 !== 0) return "'inci";
  if (n % 1_000_000_000 !== 0) return "'uncu";
  return "'ıncı";
}
