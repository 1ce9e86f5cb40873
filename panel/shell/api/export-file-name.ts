const two = (n: number) => String(n).padStart(2, '0');

/** `base_ddMMyyyy_HHmmss.xlsx` in UTC: the default name of a generated spreadsheet. */
export function exportFileName(base: string, now: Date = new Date()): string {
  const date = `${two(now.getUTCDate())}${two(now.getUTCMonth() + 1)}${now.getUTCFullYear()}`;
  const time = `${two(now.getUTCHours())}${two(now.getUTCMinutes())}${two(now.getUTCSeconds())}`;
  return `${base}_${date}_${time}.xlsx`;
}
