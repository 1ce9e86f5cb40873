import { describe, expect, it } from 'vitest';
import { defaultSelection, plansDiffer, toggle, type InstalmentRow } from './collection';

const row = (n: number, remaining: number, amount = 1000): InstalmentRow => ({
  installmentNo: n,
  installmentAmount: amount,
  lastPaymentDate: `2027-0${n}-01`,
  paidAmount: amount - remaining,
  remainingAmount: remaining,
  isPay: remaining === 0,
  delay: false,
  delayDays: 0,
});

// Five instalments of which the first two are paid and the third partly.
const plan = [row(1, 0), row(2, 0), row(3, 333.33), row(4, 1000), row(5, 1000.1)];

describe('the collection sheet selection', () => {
  it.each([
    ['a fresh plan starts with the first unpaid row', [], [3], 333.33],
    ['ticking the fifth adds its remainder exactly', [5], [3, 5], 1333.43],
    ['the first unpaid row cannot be unticked', [3], [3], 333.33],
    ['a later row ticks and unticks', [4, 4], [3], 333.33],
    ['paid rows cannot be ticked', [1], [3], 333.33],
    ['rows stay in the order ticked', [5, 4], [3, 5, 4], 2333.43],
  ])('%s', (_name, clicks, ticked, amount) => {
    let selection = defaultSelection(plan);
    for (const n of clicks) selection = toggle(plan, selection, n);
    expect(selection).toEqual({ ticked, amount });
  });

  it.each([
    ['an empty plan clears the amount', [], { ticked: [], amount: null }],
    ['a fully paid plan selects nothing at 0', [row(1, 0), row(2, 0)], { ticked: [], amount: 0 }],
  ])('%s', (_name, rows, expected) => {
    expect(defaultSelection(rows)).toEqual(expected);
  });

  it('a refetch with the same rows is not a new plan', () => {
    expect(
      plansDiffer(
        plan,
        plan.map((r) => ({ ...r })),
      ),
    ).toBe(false);
    expect(plansDiffer(plan, [...plan.slice(0, 4), row(5, 0)])).toBe(true);
  });
});
