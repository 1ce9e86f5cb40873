/** Days of the e-archive filters: the inputs hold yyyy-MM-dd, the portal reads dd/MM/yyyy. */
export function turkeyDay(offsetDays = 0, offsetMonths = 0): string {
  const now = new Date(Date.now() + 3 * 3600e3);
  const day = new Date(
    Date.UTC(now.getUTCFullYear(), now.getUTCMonth() + offsetMonths, now.getUTCDate() + offsetDays),
  );
  return day.toISOString().slice(0, 10);
}

export const portalDay = (iso: string) =>
  iso.length >= 10 ? `${iso.slice(8, 10)}/${iso.slice(5, 7)}/${iso.slice(0, 4)}` : '';

export function nowTime(): string {
  return new Date(Date.now() + 3 * 3600e3).toISOString().slice(11, 19);
}
