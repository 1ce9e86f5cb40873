import type { Page } from '@shell/api';
import { DAY_MS, fromNow, parseDate, formatPercent } from '@shell/format';

/** Now as wall-clock time read as UTC, the form deadlines are kept in. */
export function wallClockNow(now: Date = new Date()): Date {
  return new Date(now.getTime() - now.getTimezoneOffset() * 60_000);
}

/** "yyyy-MM-dd" of the local calendar day. */
export function localDayText(now: Date = new Date()): string {
  return wallClockNow(now).toISOString().slice(0, 10);
}

export interface DeadlineDisplay {
  /** Whole days to the deadline, cut towards zero. */
  days: number;
  label: 'Kalan süre' | 'Geçen süre';
  text: string;
  tone: 'expired' | 'soon' | 'plain';
}

/** The deadline as the lists and the detail page show it. */
export function deadlineDisplay(
  deadline: string | undefined,
  now: Date = new Date(),
): DeadlineDisplay | null {
  const due = parseDate(deadline);
  if (!due) return null;
  const wallNow = wallClockNow(now);
  const days = Math.trunc((due.getTime() - wallNow.getTime()) / DAY_MS);
  const relative = fromNow(due, wallNow);
  if (days < 0) return { days, label: 'Geçen süre', text: 'Süre Doldu', tone: 'expired' };
  return { days, label: 'Kalan süre', text: relative, tone: days === 1 || days === 2 ? 'soon' : 'plain' };
}

/** A deadline is in the past when its day is before today; today is still valid. */
export function isPastDeadline(deadline: string, now: Date = new Date()): boolean {
  return deadline.slice(0, 10) < localDayText(now);
}

/** "%85,50", the panel's one percent style: blue below 80, green from 80. */
export function participationBadge(percent: number | undefined) {
  const value = Number(percent ?? 0);
  return {
    text: formatPercent(Number.isFinite(value) ? value : 0, 2),
    tone: value >= 80 ? ('success' as const) : ('primary' as const),
  };
}

export interface HomeworkRoute {
  id: number;
  registration_ids?: (number | string)[] | null;
  classes_id?: number | null;
  classes_branch_id?: number | null;
}

/** The evaluate page of a homework: its students, or its class and branch. */
export function evaluateRoute(homework: HomeworkRoute): string {
  const ids = homework.registration_ids ?? [];
  if (ids.length > 0) return `/homework/evaluate/${homework.id}/${ids.join(',')}`;
  return `/homework/evaluate/${homework.id}/${homework.classes_id ?? ''}/${homework.classes_branch_id ?? ''}`;
}

/** A grade as typed: empty, or a number (negative allowed) with at most ten decimals. */
export function isGradeText(text: string): boolean {
  return text === '' || /^-?\d{1,12}(\.\d{1,10})?$/.test(text);
}

/** The homework list's page count: a numeric `totalHomeworks` in the answer, when present, wins. */
export function withHomeworkPageCount<T>(page: Page<T>, body: unknown): Page<T> {
  const total =
    body && typeof body === 'object' ? (body as { totalHomeworks?: unknown }).totalHomeworks : undefined;
  return typeof total === 'number' && Number.isFinite(total) ? { ...page, totalPages: total } : page;
}
