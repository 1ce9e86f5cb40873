import { sumLira, toKurus } from '@modules/finance-accounts';

/** One row of a registration's instalment plan, as the services answer it. */
export interface InstalmentRow {
  installmentNo: number;
  installmentAmount: number;
  lastPaymentDate: string;
  paidAmount: number;
  remainingAmount: number;
  isPay: boolean;
  delay: boolean;
  delayDays: number;
}

/** What the collection sheet has chosen: the ticked instalments (in the order ticked) and the amount. */
export interface Selection {
  ticked: number[];
  amount: number | null;
}

/** The first row in plan order that is not fully paid. */
export function firstUnpaid(plan: readonly InstalmentRow[]): InstalmentRow | undefined {
  return [...plan].sort((a, b) => a.installmentNo - b.installmentNo).find((row) => !row.isPay);
}

/** The sum of what is still owed on the ticked rows, added in whole kuruş. */
export function amountOf(plan: readonly InstalmentRow[], ticked: readonly number[]): number {
  return sumLira(ticked.map((n) => plan.find((row) => row.installmentNo === n)?.remainingAmount ?? 0));
}

/** The selection a newly arrived plan starts with: the first unpaid instalment and what it still owes. */
export function defaultSelection(plan: readonly InstalmentRow[]): Selection {
  if (plan.length === 0) return { ticked: [], amount: null };
  const first = firstUnpaid(plan);
  if (!first) return { ticked: [], amount: 0 };
  return { ticked: [first.installmentNo], amount: toKurus(first.remainingAmount) / 100 };
}

/**
 * Ticks or unticks an instalment. Paid rows cannot be ticked; the plan's first unpaid instalment stays
 * ticked. The amount follows the ticked rows.
 */
export function toggle(plan: readonly InstalmentRow[], selection: Selection, number: number): Selection {
  const row = plan.find((r) => r.installmentNo === number);
  if (!row || row.isPay) return selection;
  let ticked: number[];
  if (selection.ticked.includes(number)) {
    if (firstUnpaid(plan)?.installmentNo === number) return selection;
    ticked = selection.ticked.filter((n) => n !== number);
  } else {
    ticked = [...selection.ticked, number];
  }
  return { ticked, amount: amountOf(plan, ticked) };
}

/** Whether two plans differ as a whole (a refetch with the same rows keeps the user's selection). */
export function plansDiffer(a: readonly InstalmentRow[] | undefined, b: readonly InstalmentRow[]): boolean {
  return JSON.stringify(a ?? null) !== JSON.stringify(b);
}

export type RowStatus = 'paid' | 'late' | 'pending';

export function statusOf(row: InstalmentRow): RowStatus {
  if (row.isPay) return 'paid';
  return row.delay ? 'late' : 'pending';
}

export function statusText(row: InstalmentRow): string {
  const status = statusOf(row);
  if (status === 'paid') return 'Ödendi';
  if (status === 'late') return `Geciken Ödeme (${row.delayDays} gün)`;
  return 'Vadesi Gelmemiş';
}
