import { describe, expect, it } from 'vitest';
import { branchAfterClassChange, branchesOfClass, branchOptions } from './branch-options';

const classes = [
  { id: 5, name: '5. Sınıf' },
  { id: 6, name: '6. Sınıf' },
];
const branches = [
  { id: 10, name: '5-A', classes_id: 5 },
  { id: 11, name: '5-B', classes_id: '5' },
  { id: 20, name: '6-A', classes_id: 6, class: { id: 6, name: 'Altıncı' } },
];

describe('class-choice: branchesOfClass', () => {
  it('lists only the chosen class branches, none before a class is chosen', () => {
    expect(branchesOfClass(branches, 5).map((row) => row.id)).toEqual([10, 11]);
    expect(branchesOfClass(branches, 6).map((row) => row.id)).toEqual([20]);
    expect(branchesOfClass(branches, '')).toEqual([]);
    expect(branchesOfClass(branches, undefined)).toEqual([]);
  });
});

describe('class-choice: branchOptions', () => {
  it.each([
    [{}, ['5-A', '5-B', '6-A']],
    [{ withClassName: true }, ['5. Sınıf - 5-A', '5. Sınıf - 5-B', 'Altıncı - 6-A']],
    [{ filterByClass: true, classId: 5 }, ['5-A', '5-B']],
    [{ filterByClass: true, classId: 6, withClassName: true }, ['Altıncı - 6-A']],
    [{ filterByClass: true, classId: '' as const }, []],
  ])('%j', (options, labels) => {
    expect(branchOptions({ branches, classes, ...options }).map((option) => option.label)).toEqual(labels);
  });
});

describe('class-choice: branchAfterClassChange', () => {
  it.each([
    [5, 10, 10],
    [6, 10, ''],
    ['', 10, ''],
    [6, '', ''],
    [5, 11, 11],
  ] as const)('class %j with branch %j keeps %j', (classId, branchId, kept) => {
    expect(branchAfterClassChange(branches, classId, branchId)).toBe(kept);
  });
});
