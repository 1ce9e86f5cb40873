import { describe, expect, it } from 'vitest';
import type { Finding } from '@shell/engine';
import { findingGroup, planFindingTarget, scheduleFindingTarget } from './finding-target';

const finding = (code: string, extra: Partial<Finding> = {}): Finding => ({
  code,
  severity: 'error',
  message: code,
  ...extra,
});
const cells = [
  { section: '9-2', day: 1, period: 3 },
  { section: '9-1', day: 1, period: 3 },
];

describe('planFindingTarget', () => {
  it.each([
    [finding('no-periods'), { step: 'settings' }],
    [finding('no-work-days'), { step: 'settings' }],
    [finding('teacher-over-availability', { teacherId: 't4' }), { step: 'teachers', teacherId: 't4' }],
    [finding('teacher-over-weekly-limit', { teacherId: 't4' }), { step: 'teachers', teacherId: 't4' }],
    [finding('room-over-capacity', { roomId: 'r2' }), { step: 'settings', roomId: 'r2' }],
    [
      finding('lock-teacher-clash', { cells, sections: ['9-2', '9-1'] }),
      { step: 'program', view: 'branch', section: '9-2', cells },
    ],
    [
      finding('plan-daily-cap', { sections: ['9-1'], rowId: 'p3' }),
      { step: 'plans', section: '9-1', rowId: 'p3' },
    ],
    [finding('shared-mismatch', { sections: ['9-1', '9-2'] }), { step: 'plans', section: '9-1', rowId: undefined }],
  ])('%o leads to %o', (item, target) => {
    expect(planFindingTarget(item)).toEqual(target);
  });
});

describe('scheduleFindingTarget', () => {
  it('opens the teacher view for a finding that names a teacher but no branch', () => {
    expect(scheduleFindingTarget(finding('teacher-missing', { teacherId: 't9' }))).toEqual({
      step: 'program',
      view: 'teacher',
      teacherId: 't9',
    });
  });

  it('opens the room view for a finding that names a room but no branch', () => {
    expect(scheduleFindingTarget(finding('room-clash', { roomId: 'r1' }))).toEqual({
      step: 'program',
      view: 'room',
      roomId: 'r1',
    });
  });

  it("opens the branch view with every cell highlighted and the branch's own first cell selected", () => {
    expect(scheduleFindingTarget(finding('teacher-clash', { teacherId: 't1', sections: ['9-1', '9-2'], cells }))).toEqual(
      { step: 'program', view: 'branch', section: '9-1', cells, select: cells[1] },
    );
  });
});

describe('findingGroup', () => {
  it.each([
    [finding('shared-out-of-sync'), 'Ortak ders'],
    [finding('teacher-clash', { sharedId: 's1' }), 'Ortak ders'],
    [finding('room-clash', { roomId: 'r1' }), 'Derslik'],
    [finding('plan-split-invalid', { split: true }), 'Bölünen grup'],
    [finding('teacher-clash'), null],
  ])('%o is grouped as %s', (item, group) => {
    expect(findingGroup(item)).toBe(group);
  });
});
