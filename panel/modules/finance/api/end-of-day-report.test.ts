import { describe, expect, it } from 'vitest';
import { grandTotal, rangeError, reportOf } from './end-of-day-report';

describe('end-of-day report', () => {
  it.each([
    [{ totalCashBalance: 1000 }, 1000],
    [{ totalCashBalance: '1000.10', totalBankBalance: 0.2 }, 1000.3],
    [{ totalBankBalance: -50 }, -50],
    [{}, null],
  ])('grand total of %j is %s', (report, total) => {
    expect(grandTotal(report)).toBe(total);
  });

  it('refuses an end before the start, and reads the first element of the answer', () => {
    expect(rangeError('2026-05-03', '2026-05-02')).toBe('Başlangıç tarihi, bitiş tarihinden büyük olamaz');
    expect(rangeError('2026-05-02', '2026-05-02')).toBeNull();
    expect(reportOf([])).toBeNull();
    expect(reportOf([{ totalIncome: 5 }])).toEqual({ totalIncome: 5 });
  });
});
