import { describe, expect, it } from 'vitest';
import { ordinalSuffix } from './ordinal';

describe('ordinalSuffix', () => {
  it.each([
    [1, "'inci"],
    [2, "'nci"],
    [3, "'üncü"],
    [6, "'ncı"],
    [9, "'uncu"],
    [10, "'uncu"],
    [20, "'nci"],
    [23, "'üncü"],
    [30, "'uncu"],
    [40, "'ıncı"],
    [60, "'ıncı"],
    [70, "'inci"],
    [90, "'ıncı"],
    [100, "'üncü"],
    [101, "'inci"],
    [110, "'uncu"],
    [500, "'üncü"],
    [1000, "'inci"],
    [2000, "'inci"],
    [1_000_000, "'uncu"],
    [3_000_000_000, "'ıncı"],
  ])('%i takes %s', (rank, suffix) => {
    expect(ordinalSuffix(rank)).toBe(suffix);
  });

  it.each([0, -3, 2.5, Number.NaN, '5', null, undefined])('%s has no suffix', (value) => {
    expect(ordinalSuffix(value)).toBe('');
  });
});
