import { describe, expect, it } from 'vitest';
import { branchSheets } from './branch-sheets';
import { wholeSheets, type ReportRecord } from './reports';

const sheet = (id: number, branch: number | null, name = '', source = 'registration'): ReportRecord => ({
  id,
  registration:
    branch === null
      ? null
      : { id: id * 10, name_lastname: name, source, branch: { id: branch, name: `9-${branch}` } },
});

describe('branchSheets', () => {
  it('keeps the sheets of students in the same branch, by name, and leaves out others and exam records', () => {
    const own = sheet(10, 7, 'Zeynep Ak');
    const result = branchSheets(
      [
        own,
        sheet(11, 7, 'Çağla Er'),
        sheet(12, 8, 'Ali Can'),
        sheet(13, null),
        sheet(14, 7, 'Can Su', 'exam_record'),
        sheet(15, 7, 'Burak Öz'),
      ],
      own,
    );
    expect(result.branchName).toBe('9-7');
    expect(result.sheets.map((s) => s.id)).toEqual([15, 11, 10]);
  });

  it('an unmatched sheet or a student without a branch gives no sheets', () => {
    expect(branchSheets([sheet(1, 7)], sheet(2, null)).sheets).toEqual([]);
    expect(branchSheets([sheet(1, 7)], { id: 3, registration: { id: 4 } }).sheets).toEqual([]);
  });
});

describe('wholeSheets', () => {
  it('puts each exam’s shared key, rule and form back into its sheets', () => {
    const key = [{ booklet: 'A', answer_key_and_achievements: { turkce1: 'A', gains: 0 } }];
    const sheets = wholeSheets({
      results: [
        { id: 1, exam_id: 5, result: { turkce1: 'A' } },
        { id: 2, exam_id: 6 },
      ],
      exams: [{ id: 5, answer_key: key, correct_delete_count: '4', omr_forms: { exam_type: 'lgs' } }],
      page: 1,
      limit: 2,
      totalResults: 2,
      totalPages: 1,
    });
    expect(sheets[0]).toEqual({
      id: 1,
      exam_id: 5,
      result: { turkce1: 'A' },
      answer_key: key,
      correct_delete_count: '4',
      omr_forms: { exam_type: 'lgs' },
    });
    expect(sheets[1]).toEqual({ id: 2, exam_id: 6 });
  });
});
