// Where a finding leads: the step and the place in it where it can be fixed.

import type { Finding, SectionSlot } from '@shell/engine';

export type FindingTarget =
  | { step: 'settings'; roomId?: string }
  | { step: 'plans'; section?: string; rowId?: string }
  | { step: 'teachers'; teacherId?: string }
  | { step: 'program'; view: 'branch'; section?: string; cells: SectionSlot[]; select?: SectionSlot }
  | { step: 'program'; view: 'teacher'; teacherId: string }
  | { step: 'program'; view: 'room'; roomId: string };

/** A finding of the plan check. */
export function planFindingTarget(finding: Finding): FindingTarget {
  switch (finding.code) {
    case 'no-periods':
    case 'no-work-days':
      return { step: 'settings' };
    case 'teacher-over-availability':
    case 'teacher-over-weekly-limit':
      return { step: 'teachers', teacherId: finding.teacherId };
    case 'room-over-capacity':
      return { step: 'settings', roomId: finding.roomId };
  }
  if (finding.code.startsWith('lock-')) {
    const cells = finding.cells ?? [];
    return { step: 'program', view: 'branch', section: cells[0]?.section ?? finding.sections?.[0], cells };
  }
  return { step: 'plans', section: finding.sections?.[0] ?? finding.cells?.[0]?.section, rowId: finding.rowId };
}

/** A finding of the schedule check. */
export function scheduleFindingTarget(finding: Finding): FindingTarget {
  const cells = finding.cells ?? [];
  const section = finding.sections?.[0] ?? cells[0]?.section;
  if (!section && finding.teacherId) return { step: 'program', view: 'teacher', teacherId: finding.teacherId };
  if (!section && finding.roomId) return { step: 'program', view: 'room', roomId: finding.roomId };
  const own = cells.filter((cell) => cell.section === section);
  return { step: 'program', view: 'branch', section, cells, select: own[0] ?? cells[0] };
}

/** The group label of a finding: shared lessons, rooms and split groups. */
export function findingGroup(finding: Finding): string | null {
  if (finding.sharedId || finding.code.startsWith('shared-')) return 'Ortak ders';
  if (finding.roomId || finding.code.startsWith('room-')) return 'Derslik';
  if (finding.split) return 'Bölünen grup';
  return null;
}
