import { describe, expect, it } from 'vitest';
import { branchSheets } from './branch-sheets';
import type { ReportRecord } from './reports';

const sheet = (id: number, student: number | null, name = '', source = 'registration'): ReportRecord => ({
  id,
  registration: student === null ? null : { id: student, name_lastname: name, source },
});

describe('branchSheets', () => {
  it('keeps the sheets of students in the same branch, by name, and leaves out others and exam records', () => {
    const students = [
      { id: 1, class_branch: 7, classes_branch: { name: '9-A' } },
      { id: 2, class_branch: '7' },
      { id: 3, class_branch: 8 },
      { id: 4, class_branch: 7 },
    ];
    const result = branchSheets(
      [
        sheet(10, 1, 'Zeynep Ak'),
        sheet(11, 2, 'Çağla Er'),
        sheet(12, 3, 'Ali Can'),
        sheet(13, null),
        sheet(14, 4, 'Can Su', 'exam_record'),
        sheet(15, 4, 'Burak Öz'),
      ],
      students,
      students[0]!,
    );
    expect(result.branchName).toBe('9-A');
    expect(result.sheets.map((s) => s.id)).toEqual([15, 11, 10]);
  });

  it('a student without a branch gives no sheets', () => {
    expect(
      branchSheets([sheet(1, 1)], [{ id: 1, class_branch: null }], { id: 1, class_branch: null }).sheets,
    ).toEqual([]);
  });
});
