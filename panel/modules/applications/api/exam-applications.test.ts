import { describe, expect, it } from 'vitest';
import {
  examApplicationsWorkbook,
  examRecordsWorkbook,
  isPastSessionDate,
  sessionLabel,
} from './exam-applications';

describe('exam-applications: sessionLabel', () => {
  it.each([
    [{ name: 'Bursluluk', exam_at: '2027-06-13', exam_hour: '10:00' }, 'Bursluluk - 13.06.2027 - 10:00'],
    [null, '-'],
    [undefined, '-'],
  ])('%j: %s', (session, label) => {
    expect(sessionLabel(session)).toBe(label);
  });
});

describe('exam-applications: exports', () => {
  it('numbers rows from 1 on every page and shows "-" for a missing session but keeps the class', () => {
    const sheet = examApplicationsWorkbook([
      { id: 40, name_lastname: 'A', exam_class_detail: { name: '9. Sınıf' } },
      {
        id: 41,
        name_lastname: 'B',
        exam_session_detail: { name: 'Giriş', exam_at: '2027-06-20', exam_hour: '13:30' },
      },
    ]).sheets[0]!;
    const values = sheet.rows.map((row, index) =>
      sheet.columns.map((c) =>
        c.value ? c.value(row as never, index) : (row as Record<string, unknown>)[c.key],
      ),
    );
    expect(values.map((row) => row[0])).toEqual([1, 2]);
    expect(values[0]!.slice(3, 5)).toEqual(['9. Sınıf', '-']);
    expect(values[1]!.slice(3, 5)).toEqual(['-', 'Giriş - 20.06.2027 - 13:30']);
  });

  it('names the records workbook and its columns', () => {
    const definition = examRecordsWorkbook([]);
    expect(definition.slug).toBe('sinav_kayitlari');
    expect(definition.sheets[0]!.columns.map((c) => [c.header, c.width])).toEqual([
      ['ID', 10],
      ['Adı Soyadı', 24],
      ['Telefon', 24],
      ['T.C. Kimlik', 60],
      ['Kayıt Tarihi', 24],
    ]);
  });
});

describe('exam-applications: isPastSessionDate', () => {
  it.each([
    ['2026-12-20', '2026-12-21', true],
    ['2026-12-21', '2026-12-21', false],
    ['2027-01-01', '2026-12-21', false],
  ])('%s against today %s: %s', (date, today, past) => {
    expect(isPastSessionDate(date, today)).toBe(past);
  });
});
