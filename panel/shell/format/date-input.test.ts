import { describe, expect, it } from 'vitest';
import {
  joinDateTime,
  maskTypedClock,
  maskTypedDate,
  maskTypedTime,
  monthGrid,
  parseTypedClock,
  parseTypedDate,
  parseTypedTime,
  splitDateTime,
  typedDateText,
} from './date-input';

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

describe('date-input: times and days with times', () => {
  it.each<[string, string | null]>([
    ['09:05', '09:05'],
    ['9:05', '09:05'],
    ['17.30', '17:30'],
    ['0930', '09:30'],
    ['23:59', '23:59'],
    ['24:00', null],
    ['12:60', null],
    ['9', null],
    ['9:5', null],
    ['', null],
  ])('reads the typed time %j as %j', (typed, time) => {
    expect(parseTypedTime(typed)).toBe(time);
  });

  it.each([
    ['09', '09'],
    ['093', '09:3'],
    ['09305', '09:30'],
    ['9:3a', '9:3'],
  ])('masks %j as %j while typing', (typed, shown) => {
    expect(maskTypedTime(typed)).toBe(shown);
  });

  it('splits a stored value and joins only a complete pair', () => {
    expect(splitDateTime('2026-12-28T10:00:00.000Z')).toEqual({ day: '2026-12-28', time: '10:00' });
    expect(splitDateTime('2026-12-28T10:00')).toEqual({ day: '2026-12-28', time: '10:00' });
    expect(splitDateTime('2026-12-28')).toEqual({ day: '', time: '' });
    expect(joinDateTime('2026-12-28', '10:00')).toBe('2026-12-28T10:00');
    expect(joinDateTime('2026-12-28', '')).toBe('');
    expect(joinDateTime('', '10:00')).toBe('');
  });
});

describe('date-input: a time of day with or without seconds', () => {
  it.each<[string, string | null]>([
    ['09:05', '09:05'],
    ['9.05', '09:05'],
    ['0905', '09:05'],
    ['09:05:30', '09:05:30'],
    ['090530', '09:05:30'],
    ['23:59:59', '23:59:59'],
    ['09:05:60', null],
    ['24:00', null],
    ['09:05:3', null],
  ])('reads %j as %j', (typed, time) => {
    expect(parseTypedClock(typed)).toBe(time);
  });

  it.each([
    ['0930', '09:30'],
    ['09301', '09:30:1'],
    ['0930155', '09:30:15'],
  ])('masks %j as %j while typing', (typed, shown) => {
    expect(maskTypedClock(typed)).toBe(shown);
  });
});

describe('date-input: masks typed one key at a time', () => {
  /** What the field shows after each key is appended to what it showed before. */
  const typeKeys = (mask: (text: string) => string, keys: string) =>
    [...keys].reduce((shown, key) => mask(shown + key), '');

  it.each<[string, string, string, (text: string) => string]>([
    ['a date without dots', '05022027', '05.02.2027', maskTypedDate],
    ['a date with its own dots', '05.02.2027', '05.02.2027', maskTypedDate],
    ['a date with single-digit day and month', '5.3.2025', '5.3.2025', maskTypedDate],
    ['a date typed past its end', '050220271', '05.02.2027', maskTypedDate],
    ['a time with seconds without colons', '093015', '09:30:15', maskTypedClock],
    ['a time with seconds and its own colons', '09:30:15', '09:30:15', maskTypedClock],
    ['a time without seconds', '0930', '09:30', maskTypedTime],
  ])('%s: %j keys show %j', (_case, keys, shown, mask) => {
    expect(typeKeys(mask, keys)).toBe(shown);
  });

  it('a date typed key by key is read as that day', () => {
    expect(parseTypedDate(typeKeys(maskTypedDate, '29022024'))).toBe('2024-02-29');
  });
});
