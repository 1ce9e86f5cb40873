/** Amounts as the services send them (a number or numeric text), added in whole kuruş so sums stay exact. */
export function toKurus(value: unknown): number {
  const number = typeof value === 'number' ? value : typeof value === 'string' ? Number(value) : NaN;
  return Number.isFinite(number) ? Math.round(number * 100) : 0;
}

/** The sum of the amounts in lira, added as integers: 0.1 + 0.2 is 0.3, not 0.30000000000000004. */
export function sumLira(values: readonly unknown[]): number {
  return values.reduce<number>((sum, value) => sum + toKurus(value), 0) / 100;
}

/** The text the transfer form sends: digits with a point as decimal mark, no grouping ("250.50"). */
export function plainAmountText(value: number): string {
  const kurus = Math.round(value * 100);
  const whole = Math.trunc(kurus / 100);
  const fraction = Math.abs(kurus % 100);
  return fraction === 0 ? String(whole) : `${whole}.${String(fraction).padStart(2, '0')}`;
}
