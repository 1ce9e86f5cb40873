import { describe, expect, it } from 'vitest';
import type { RollCallStudent } from './attendance-types';
import {
  allNotified,
  allSelected,
  editorCounts,
  editorRows,
  footerCounts,
  isSelectable,
  rollCallBody,
  setAllNotified,
  toggleAll,
} from './roll-call-rules';

const three: RollCallStudent[] = [{ id: 1 }, { id: 2 }, { id: 3 }];

describe('roll-call-rules: isSelectable', () => {
  it.each([
    [{ id: 1 }, true],
    [{ id: 1, written: true }, false],
    [{ id: 1, remaining_lessons: 0 }, false],
    [{ id: 1, remaining_lessons: -1 }, false],
    [{ id: 1, remaining_lessons: 2 }, true],
  ])('%j', (student, expected) => {
    expect(isSelectable(student)).toBe(expected);
  });
});

describe('roll-call-rules: toggleAll and allSelected', () => {
  it.each([
    ['three selectable, all chosen: cleared', three, [1, 2, 3], []],
    ['two of three chosen: all three', three, [1, 3], [1, 2, 3]],
    ['none chosen: all', three, [], [1, 2, 3]],
    [
      'written and no-rights students are never chosen',
      [...three, { id: 4, written: true }, { id: 5, remaining_lessons: 0 }],
      [],
      [1, 2, 3],
    ],
    [
      'all selectable chosen beside a written one: cleared',
      [...three, { id: 4, written: true }],
      [1, 2, 3],
      [],
    ],
  ])('%s', (_name, students, chosen, expected) => {
    expect([...toggleAll(students, new Set(chosen))].sort()).toEqual(expected);
  });

  it('is not ticked when nobody can be chosen', () => {
    expect(allSelected([{ id: 1, written: true }], new Set())).toBe(false);
  });
});

describe('roll-call-rules: the notification header switch', () => {
  const students: RollCallStudent[] = [{ id: 1 }, { id: 2 }, { id: 3, written: true }];
  it.each([
    ['all on', [], true],
    ['one not-written student off', [2], false],
    ['only a written student off', [3], true],
  ])('%s', (_name, off, expected) => {
    expect(allNotified(students, new Set(off))).toBe(expected);
  });

  it('sets every student but the written ones', () => {
    expect([...setAllNotified(students, new Set([3]), false)].sort()).toEqual([1, 2, 3]);
    expect([...setAllNotified(students, new Set([1, 3]), true)]).toEqual([3]);
    expect(allNotified([{ id: 9, written: true }], new Set([9]))).toBe(true);
  });
});

describe('roll-call-rules: footerCounts and rollCallBody', () => {
  it('counts the chosen students and those whose switch is on', () => {
    expect(footerCounts(new Set([1, 2, 3]), new Set([2, 7]))).toEqual({ selected: 3, notified: 2 });
  });

  it('sends one entry per chosen student with its notice type and token', () => {
    const body = rollCallBody({
      students: [
        { id: 1, name_lastname: 'Ali', parent_phone: '5321', user: { notification_token: 'tok' } },
        { id: 2, name_lastname: 'Can', parent_phone: '5322' },
        { id: 3, name_lastname: 'Ece' },
      ],
      selected: new Set([1, 2]),
      off: new Set([2]),
      participants: false,
      branch: 7,
      date: '2026-12-21',
      companyId: 4,
    });
    expect(body).toEqual({
      participants: false,
      classes_branch: 7,
      company_id: 4,
      examination_info: [
        {
          registration_id: 1,
          name_lastname: 'Ali',
          parent_phone: '5321',
          notification_type: 'Mobil',
          token: 'tok',
          examination_date: '2026-12-21',
          send_notification: true,
        },
        {
          registration_id: 2,
          name_lastname: 'Can',
          parent_phone: '5322',
          notification_type: 'SMS',
          examination_date: '2026-12-21',
          send_notification: false,
        },
      ],
    });
  });
});

describe('roll-call-rules: the past roll-call editor', () => {
  const rows = editorRows(
    [{ id: 1, name_lastname: 'Şule Ak' }],
    [
      { id: 2, name_lastname: 'Çağla Er' },
      { id: 3, name_lastname: 'Zeki Su' },
      { id: 4, name_lastname: 'Cem Ok' },
    ],
  );

  it('lists everyone in Turkish name order', () => {
    expect(rows.map((row) => row.name_lastname)).toEqual(['Cem Ok', 'Çağla Er', 'Şule Ak', 'Zeki Su']);
  });

  it.each([
    ['as stored', [1], { added: 0, removed: 0, changed: false }],
    ['one added', [1, 3], { added: 1, removed: 0, changed: true }],
    ['one removed, two added', [2, 4], { added: 2, removed: 1, changed: true }],
    ['ticked and unticked again', [1], { added: 0, removed: 0, changed: false }],
  ])('%s', (_name, absent, expected) => {
    expect(editorCounts(rows, new Set(absent))).toEqual(expected);
  });
});
