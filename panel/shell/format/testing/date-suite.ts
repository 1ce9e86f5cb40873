import { describe, expect, it } from 'vitest';
import {
  addDays,
  addMonths,
  daysBetween,
  endOfMonth,
  fileNameStamp,
  formatDate,
  formatDateAs,
  formatDateLong,
  formatDateTime,
  formatDateTimeLong,
  formatDateTimeLongComma,
  formatDayMonth,
  formatMonthYear,
  formatTimeSeconds,
  fromNow,
  isAfter,
  isBefore,
  nowTime,
  parseDate,
  previousMonthRange,
  startOfMonth,
  toCalendarDate,
  toDateTimeInputValue,
  toServiceDateTime,
  toUtcInstant,
  today,
} from '..';

const iso = (value: unknown) => parseDate(value)?.toISOString() ?? null;

/**
 * The date functions must give the same answers whatever the machine's time zone; each
 * zone's test file sets the process time zone and runs this suite.
 */
export function describeDatesIn(zone: string, expectedJanuaryOffset: number) {
  describe(`dates in ${zone}`, () => {
    it('runs in the intended time zone', () => {
      expect(new Date(2025, 0, 15).getTimezoneOffset()).toBe(expectedJanuaryOffset);
    });

    describe('parseDate', () => {
      it.each([
        ['2025-03-05', '2025-03-05T00:00:00.000Z'],
        ['  2025-03-05  ', '2025-03-05T00:00:00.000Z'],
        ['2025-03-05 14:30', '2025-03-05T14:30:00.000Z'],
        ['2025-03-05T14:30:15', '2025-03-05T14:30:15.000Z'],
        ['2025-03-05 14:30:00+03:00', '2025-03-05T11:30:00.000Z'],
        ['2025-03-05 14:30:00 +0300', '2025-03-05T11:30:00.000Z'],
        ['2025-03-05T14:30:00-05', '2025-03-05T19:30:00.000Z'],
        ['2025-03-05T14:30:00z', '2025-03-05T14:30:00.000Z'],
        ['2025-03-05T14:30:00.1234Z', '2025-03-05T14:30:00.123Z'],
        ['2025-03-05T14:30:00,5', '2025-03-05T14:30:00.500Z'],
        ['2025-03-05T14:30:00.123456789+01:30', '2025-03-05T13:00:00.123Z'],
        ['2024-02-29', '2024-02-29T00:00:00.000Z'],
      ])('reads %j as %s', (text, expected) => {
        expect(iso(text)).toBe(expected);
      });

      it.each([
        '2025-02-30',
        '2025-04-31',
        '2023-02-29',
        '2025-13-01',
        '2025-00-10',
        '2025-03-05 24:00',
        '2025-03-05 12:60',
        '2025-03-05 12:30:60',
        '',
        '   ',
        'yarın',
      ])('refuses %j', (text) => {
        expect(parseDate(text)).toBeNull();
      });

      it('reads numbers as milliseconds and copies date objects', () => {
        const date = new Date(Date.UTC(2025, 2, 5));
        const copy = parseDate(date);
        expect(copy).not.toBe(date);
        expect(copy?.getTime()).toBe(date.getTime());
        expect(iso(Date.UTC(2025, 2, 5, 8))).toBe('2025-03-05T08:00:00.000Z');
        expect(parseDate(new Date(Number.NaN))).toBeNull();
        expect(parseDate(Number.NaN)).toBeNull();
        expect(parseDate(null)).toBeNull();
        expect(parseDate(undefined)).toBeNull();
        expect(parseDate({})).toBeNull();
      });

      it('hands other texts to the general date reader', () => {
        expect(iso('2025-03-05T14:30:00.000+00:00')).toBe('2025-03-05T14:30:00.000Z');
        expect(iso('Wed, 05 Mar 2025 14:30:00 GMT')).toBe('2025-03-05T14:30:00.000Z');
      });
    });

    describe('formatting', () => {
      const value = '2025-03-05 14:07:09';
      it.each([
        [formatDate, '05.03.2025'],
        [formatDateTime, '05.03.2025 14:07'],
        [formatDateLong, '05 Mart 2025'],
        [formatDateTimeLong, '05 Mart 2025 - 14:07'],
        [formatDateTimeLongComma, '05 Mart 2025, 14:07'],
        [formatTimeSeconds, '14:07:09'],
        [formatDayMonth, '05.03'],
        [formatMonthYear, '03.2025'],
        [toCalendarDate, '2025-03-05'],
        [toDateTimeInputValue, '2025-03-05T14:07'],
        [toUtcInstant, '2025-03-05T14:07:09Z'],
        [toServiceDateTime, '2025-03-05 14:07:09'],
        [fileNameStamp, '05032025_140709'],
      ])('%o writes %s', (format, expected) => {
        expect(format(value)).toBe(expected);
      });

      it('writes calendar dates and offsets as wall-clock UTC', () => {
        expect(formatDate('2025-03-05')).toBe('05.03.2025');
        expect(formatDateTime('2025-03-05 14:30:00+03:00')).toBe('05.03.2025 11:30');
        expect(formatDateAs('2025-08-31', 'dateSlash')).toBe('31/08/2025');
        expect(formatDateAs('2025-08-31', 'dateDash')).toBe('31-08-2025');
        expect(formatDateLong('2025-02-01')).toBe('01 Şubat 2025');
        expect(formatDateLong('2025-08-11')).toBe('11 Ağustos 2025');
      });

      it('gives the empty text for nothing', () => {
        expect(formatDate(null)).toBe('');
        expect(formatDateTime('2025-02-30')).toBe('');
        expect(toServiceDateTime('')).toBe('');
        expect(formatDateAs(undefined, 'fromNow')).toBe('');
      });

      it('takes today and now from the local clock', () => {
        const localLateEvening = new Date(2025, 2, 5, 23, 45);
        expect(today(localLateEvening)).toBe('2025-03-05');
        expect(nowTime(localLateEvening)).toBe('23:45');
      });
    });

    describe('arithmetic', () => {
      it.each([
        ['2024-01-31', 1, '2024-02-29'],
        ['2025-01-31', 1, '2025-02-28'],
        ['2025-03-31', -1, '2025-02-28'],
        ['2025-05-31', 1, '2025-06-30'],
        ['2025-01-15', 12, '2026-01-15'],
        ['2025-12-31', 2, '2026-02-28'],
        ['2025-01-31', 1.5, '2025-03-31'],
        ['2025-01-31', -1.5, '2024-12-31'],
      ])('adding months: %s + %d is %s', (start, months, expected) => {
        expect(toCalendarDate(addMonths(start, months))).toBe(expected);
      });

      it('keeps the time of day when adding months', () => {
        expect(toServiceDateTime(addMonths('2025-01-31 09:15:00', 1))).toBe('2025-02-28 09:15:00');
      });

      it.each([
        ['2025-03-05', 1, '2025-03-06'],
        ['2025-03-30', 2.5, '2025-04-02'],
        ['2025-03-05', -1.5, '2025-03-04'],
        ['2025-03-01', -1, '2025-02-28'],
      ])('adding days: %s + %d is %s', (start, days, expected) => {
        expect(toCalendarDate(addDays(start, days))).toBe(expected);
      });

      it('counts whole days toward zero', () => {
        expect(daysBetween('2025-03-05 10:00', '2025-03-04 11:00')).toBe(0);
        expect(Object.is(daysBetween('2025-03-04 11:00', '2025-03-05 10:00'), 0)).toBe(true);
        expect(daysBetween('2025-03-10', '2025-03-05')).toBe(5);
        expect(daysBetween('2025-03-05', '2025-03-10 12:00')).toBe(-5);
        expect(daysBetween(null, '2025-03-05')).toBeNull();
      });

      it('finds month bounds and the previous month', () => {
        expect(startOfMonth('2024-02-17 22:00')).toBe('2024-02-01');
        expect(endOfMonth('2024-02-17')).toBe('2024-02-29');
        expect(endOfMonth('2025-12-03')).toBe('2025-12-31');
        expect(previousMonthRange(new Date(2025, 0, 15, 12))).toEqual({
          start: '2024-12-01',
          end: '2024-12-31',
        });
        expect(previousMonthRange(new Date(2024, 2, 31, 12))).toEqual({
          start: '2024-02-01',
          end: '2024-02-29',
        });
      });

      it('compares strictly and treats nothing as false', () => {
        expect(isBefore('2025-03-04', '2025-03-05')).toBe(true);
        expect(isBefore('2025-03-05', '2025-03-05')).toBe(false);
        expect(isAfter('2025-03-06', '2025-03-05')).toBe(true);
        expect(isAfter('2025-03-06', null)).toBe(false);
        expect(isBefore('', '2025-03-05')).toBe(false);
      });
    });

    describe('fromNow', () => {
      const base = Date.UTC(2025, 2, 5, 12, 0, 0);
      const seconds = (n: number) => base + n * 1000;
      const days = (n: number) => base + n * 86400000;
      it.each([
        [seconds(-44), 'birkaç saniye önce'],
        [seconds(-45), 'bir dakika önce'],
        [seconds(-50), 'bir dakika önce'],
        [seconds(-89), 'bir dakika önce'],
        [seconds(-90), '2 dakika önce'],
        [seconds(-44 * 60), '44 dakika önce'],
        [seconds(-45 * 60), 'bir saat önce'],
        [seconds(-21 * 3600), '21 saat önce'],
        [seconds(-22 * 3600), 'bir gün önce'],
        [days(-25), '25 gün önce'],
        [days(-26), 'bir ay önce'],
        [days(-30), 'bir ay önce'],
        [days(-45), 'bir ay önce'],
        [days(-50), '2 ay önce'],
        [days(-320), '10 ay önce'],
        [days(-345), 'bir yıl önce'],
        [days(400), 'bir yıl sonra'],
        [days(600), '2 yıl sonra'],
        [seconds(30), 'birkaç saniye sonra'],
        [days(3), '3 gün sonra'],
      ])('%s reads as %s', (value, expected) => {
        expect(fromNow(value, base)).toBe(expected);
      });

      it('measures against now by default', () => {
        expect(fromNow(Date.now() - 50_000)).toBe('bir dakika önce');
        expect(fromNow(Date.now() - 30 * 86400000)).toBe('bir ay önce');
        expect(fromNow(Date.now() + 400 * 86400000)).toBe('bir yıl sonra');
      });

      it('counts calendar months across month ends', () => {
        // 31 January + 1 month is 28 February, which passes 25 February: zero whole months.
        expect(fromNow('2025-01-31', '2025-02-25')).toBe('25 gün önce');
        expect(fromNow('2025-01-31', '2025-03-31')).toBe('2 ay önce');
      });
    });
  });
}
