import { describe, expect, it } from 'vitest';
import type { Finding } from '@shell/engine';
import type { PlanRow } from '../api/document-view';
import { placePlanFindings } from './plan-findings';

const row = (id: string, extra: Partial<PlanRow> = {}): PlanRow => ({
  id,
  subject: id,
  teacherId: null,
  weeklyHours: 2,
  maxPerDay: 2,
  block: true,
  ...extra,
});
const rows = [
  row('p1', { teacherId: 't1' }),
  row('p2', { teacherId: 't2', roomId: 'r1', sharedId: 's1' }),
  row('p3', { groups: [{ subject: 'Almanca', teacherId: 't3' }, { subject: 'Fransızca', teacherId: 't1', roomId: 'r2' }] }),
];
const finding = (code: string, extra: Partial<Finding> = {}): Finding => ({ code, severity: 'error', message: code, ...extra });

describe('plan findings in the plan step', () => {
  it.each<[string, Finding, string[] | 'branch' | 'none']>([
    ['a row of this branch', finding('plan-no-subject', { sections: ['5-A'], rowId: 'p1' }), ['p1']],
    ['the same row id in another branch', finding('plan-no-subject', { sections: ['5-B'], rowId: 'p1' }), 'none'],
    ['a shared lesson differing between branches', finding('shared-mismatch', { sections: ['5-A', '5-B'], sharedId: 's1' }), ['p2']],
    ['the branch over its capacity', finding('section-over-capacity', { sections: ['5-A'] }), 'branch'],
    ['a row id the plan no longer has', finding('plan-duplicate', { sections: ['5-A'], rowId: 'p9' }), 'branch'],
    ['a teacher over availability, with a split part', finding('teacher-over-availability', { teacherId: 't1' }), ['p1', 'p3']],
    ['a teacher teaching nothing here', finding('teacher-over-weekly-limit', { teacherId: 't9' }), 'none'],
    ['a room over capacity, with a split part', finding('room-over-capacity', { roomId: 'r2' }), ['p3']],
    ['a setting of the whole timetable', finding('no-periods'), 'branch'],
  ])('%s', (_name, f, where) => {
    const placed = placePlanFindings([f], '5-A', rows);
    if (where === 'branch') {
      expect(placed.branch).toEqual([f]);
      expect(placed.rows.size).toBe(0);
    } else if (where === 'none') {
      expect(placed.branch).toEqual([]);
      expect(placed.rows.size).toBe(0);
    } else {
      expect(placed.branch).toEqual([]);
      expect([...placed.rows.keys()].sort()).toEqual(where);
      for (const id of where) expect(placed.rows.get(id)).toEqual([f]);
    }
  });

  it('keeps the engine order under each row', () => {
    const first = finding('plan-no-subject', { sections: ['5-A'], rowId: 'p1' });
    const second = finding('teacher-over-availability', { teacherId: 't1', severity: 'warning' });
    expect(placePlanFindings([first, second], '5-A', rows).rows.get('p1')).toEqual([first, second]);
  });
});
