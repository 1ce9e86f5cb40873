import { describe, expect, it } from 'vitest';
import { deadlineDisplay, isPastDeadline } from './homework-rules';

/** The same wall-clock cases wherever the browser runs. */
export function describeHomeworkRulesIn(zone: string) {
  // Local 21 December 2026, 10:00 in this zone.
  const now = new Date(2026, 11, 21, 10, 0, 0);

  describe(`homework-rules in ${zone}: deadlineDisplay`, () => {
    it.each([
      ['2026-12-20T10:00:00.000Z', 'Geçen süre', 'Süre Doldu', 'expired'],
      ['2026-12-21T18:00:00.000Z', 'Kalan süre', '8 saat sonra', 'plain'],
      ['2026-12-23T10:00:00.000Z', 'Kalan süre', '2 gün sonra', 'soon'],
      ['2026-12-22T12:00:00.000Z', 'Kalan süre', 'bir gün sonra', 'soon'],
      ['2026-12-31T10:00:00.000Z', 'Kalan süre', '10 gün sonra', 'plain'],
    ])('%s', (deadline, label, text, tone) => {
      expect(deadlineDisplay(deadline, now)).toMatchObject({ label, text, tone });
    });
  });

  describe(`homework-rules in ${zone}: isPastDeadline`, () => {
    it.each([
      ['2026-12-21T00:00:00.000Z', false],
      ['2026-12-21T23:59:00.000Z', false],
      ['2026-12-20T23:59:00.000Z', true],
    ])('%s', (deadline, past) => {
      expect(isPastDeadline(deadline, now)).toBe(past);
    });
  });
}
