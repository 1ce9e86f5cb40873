/** Shows a phone as (###) ###-#### when it is a Turkish ten-digit number, otherwise as typed. */
export function phoneDisplay(value: unknown): string {
  if (value === null || value === undefined) return '';
  const typed = String(value);
  if (!/^\+?[\d\s().-]*$/.test(typed.trim())) return typed;
  const plus = typed.trim().startsWith('+');
  let digits = typed.replace(/\D/g, '');
  if (digits.length === 12 && digits.startsWith('90')) digits = digits.slice(2);
  else if (digits.length === 11 && digits.startsWith('0')) digits = digits.slice(1);
  if (plus && digits.length !== 10) return typed;
  if (digits.length === 10 && !digits.startsWith('0')) {
    return `(${digits.slice(0, 3)}) ${digits.slice(3, 6)}-${digits.slice(6)}`;
  }
  return typed;
}
