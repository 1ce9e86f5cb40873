import { describe, expect, it } from 'vitest';
import { formValues, seedFor, type DefiniteValues } from './definite-registration';
import { makePlan, termsOf, type PlanTerms } from './instalment-plan';

const terms = (over: Partial<PlanTerms>): PlanTerms => ({
  feeKurus: 1_200_000,
  instalments: 3,
  dueDay: 15,
  intervalMonths: 1,
  firstDue: null,
  registrationDate: '2026-09-01',
  ...over,
});
const dues = (t: PlanTerms) => makePlan(t).map((row) => row.due);

describe('instalment-plan: makePlan', () => {
  it.each<[string, Partial<PlanTerms>, string[]]>([
    ['due day still ahead in the registration month', {}, ['2026-09-15', '2026-10-15', '2026-11-15']],
    [
      'due day passed: the next month',
      { registrationDate: '2026-09-20' },
      ['2026-10-15', '2026-11-15', '2026-12-15'],
    ],
    [
      'registered on the due day itself',
      { registrationDate: '2026-09-15' },
      ['2026-09-15', '2026-10-15', '2026-11-15'],
    ],
    [
      'over the year end every second month',
      { registrationDate: '2026-11-20', intervalMonths: 2 },
      ['2026-12-15', '2027-02-15', '2027-04-15'],
    ],
    [
      'first date given: later ones on the due day',
      { firstDue: '2027-01-31', dueDay: 10 },
      ['2027-01-31', '2027-02-10', '2027-03-10'],
    ],
    [
      'day 29 in February of a common year',
      { dueDay: 29, registrationDate: '2027-01-30', instalments: 2 },
      ['2027-02-28', '2027-03-29'],
    ],
    [
      'day 29 in February of a leap year',
      { dueDay: 29, registrationDate: '2028-01-30', instalments: 2 },
      ['2028-02-29', '2028-03-29'],
    ],
    [
      'clamped due day equal to the registration date stays',
      { dueDay: 29, registrationDate: '2027-02-28', instalments: 1 },
      ['2027-02-28'],
    ],
    [
      'six months apart',
      { instalments: 2, intervalMonths: 6, registrationDate: '2026-08-01' },
      ['2026-08-15', '2027-02-15'],
    ],
  ])('%s', (_, over, expected) => {
    expect(dues(terms(over))).toEqual(expected);
  });

  it.each<[number, number, number[]]>([
    [1_200_000, 3, [400_000, 400_000, 400_000]],
    [1_000_000, 3, [333_333, 333_333, 333_334]],
    [100, 7, [14, 14, 14, 14, 14, 14, 16]],
    [450_050, 1, [450_050]],
    [0, 2, [0, 0]],
  ])('splits %i kuruş in %i parts that add up to the fee', (fee, count, amounts) => {
    expect(makePlan(terms({ feeKurus: fee, instalments: count })).map((row) => row.amountKurus)).toEqual(
      amounts,
    );
  });
});

describe('instalment-plan: termsOf', () => {
  const options = [{ id: 7, number_of_installments: 3 }];
  const filled: DefiniteValues = {
    ...formValues(seedFor('new'), 'new', false),
    registration_fee: 12000,
    payment_installment: 7,
    monthly_date: '15',
    installment_maturity_range: 1,
  };

  it('reads the fee as kuruş, the option count and today when no date is known', () => {
    expect(termsOf(filled, { mode: 'new', seed: {}, options, today: '2026-12-21' })).toEqual({
      feeKurus: 1_200_000,
      instalments: 3,
      dueDay: 15,
      intervalMonths: 1,
      firstDue: null,
      registrationDate: '2026-12-21',
    });
  });

  it.each<[string, Partial<DefiniteValues>]>([
    ['no fee', { registration_fee: '' }],
    ['three decimals', { registration_fee: 10.005 }],
    ['no option', { payment_installment: '' }],
    ['day 30', { monthly_date: '30' }],
    ['no interval', { installment_maturity_range: '' }],
    ['an impossible first date', { first_installment_date: '2027-02-30' }],
  ])('gives no terms with %s', (_, over) => {
    expect(termsOf({ ...filled, ...over }, { mode: 'new', seed: {}, options })).toBeNull();
  });

  it('takes the typed registration date, else the stored one of an existing record', () => {
    const seed = { registration_date: '2026-03-04' };
    const ctx = { seed, options, today: '2026-12-21' };
    expect(
      termsOf({ ...filled, created_at: '2026-05-06' }, { ...ctx, mode: 'convert' })?.registrationDate,
    ).toBe('2026-05-06');
    expect(termsOf(filled, { ...ctx, mode: 'convert' })?.registrationDate).toBe('2026-03-04');
    expect(termsOf(filled, { ...ctx, mode: 'renew' })?.registrationDate).toBe('2026-12-21');
  });
});
