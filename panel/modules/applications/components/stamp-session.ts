import { session } from '@shell/session';

/** Writes the institution stamp into the session's company record, so that printouts use it. */
export function setSessionStamp(stamp: string | null): void {
  const user = session.get().user;
  if (!user) return;
  const company = { ...user.company };
  if (stamp) company.stamp = stamp;
  else delete company.stamp;
  if (company.stamp !== user.company.stamp) session.setUser({ ...user, company });
}
