import { describe, expect, it } from 'vitest';
import { maskTypedDate, monthGrid, parseTypedDate, typedDateText } from './date-input';

describe('date-input: parseTypedDate', () => {
  it.each<[string, string | null]>([
    ['05.03.2025', '2025-03-05'],
    ['5.3.2025', '2025-03-05'],
    [' 29.02.2024 ', '2024-02-29'],
    ['2025-03-05', '2025-03-05'],
    ['29.02.2025', null],
    ['31.04.2025', null],
    ['05.13.2025', null],
    ['05.03.25', null],
    ['03/05/2025', '2025-05-03'],
    ['', null],
  ])('%j → %j', (typed, value) => {
    expect(parseTypedDate(typed)).toBe(value);
  });
});

describe('date-input: maskTypedDate and typedDateText', () => {
  it.each([
    ['1', '1'],
    ['150', '15.0'],
    ['1503', '15.03'],
    ['15032025', '15.03.2025'],
    ['150320251', '15.03.2025'],
    ['15.03.2025', '15.03.2025'],
    ['15a.03', '15.03'],
  ])('%j is shown as %j', (typed, shown) => {
    expect(maskTypedDate(typed)).toBe(shown);
  });

  it('writes a stored value in the Turkish order', () => {
    expect(typedDateText('2025-03-05')).toBe('05.03.2025');
    expect(typedDateText('2025-03-05T10:00:00Z')).toBe('05.03.2025');
    expect(typedDateText('')).toBe('');
  });
});

describe('date-input: monthGrid', () => {
  it('starts weeks on Monday', () => {
    // 1 December 2026 is a Tuesday; 1 February 2027 a Monday.
    const december = monthGrid(2026, 12);
    expect(december.slice(0, 2)).toEqual([null, '2026-12-01']);
    expect(december.length % 7).toBe(0);
    expect(monthGrid(2027, 2)[0]).toBe('2027-02-01');
    expect(monthGrid(2027, 2).filter(Boolean)).toHaveLength(28);
  });
});
