import type { BriefStudent, RollCallStudent } from './attendance-types';

/** A student can be chosen unless already marked absent that day or left without lesson rights. */
export function isSelectable(student: RollCallStudent): boolean {
  if (student.written) return false;
  return student.remaining_lessons === undefined || student.remaining_lessons > 0;
}

export function selectableIds(students: readonly RollCallStudent[]): number[] {
  return students.filter(isSelectable).map((student) => student.id);
}

/** "Tümünü seç" is ticked when there are selectable students and all of them are chosen. */
export function allSelected(students: readonly RollCallStudent[], selected: ReadonlySet<number>): boolean {
  const ids = selectableIds(students);
  return ids.length > 0 && ids.every((id) => selected.has(id));
}

/** Pressing "Tümünü seç": clears the choice when all are chosen, else chooses every selectable student. */
export function toggleAll(students: readonly RollCallStudent[], selected: ReadonlySet<number>): Set<number> {
  return allSelected(students, selected) ? new Set() : new Set(selectableIds(students));
}

/** Each student's notification switch: on unless turned off. */
export const notifies = (off: ReadonlySet<number>, id: number) => !off.has(id);

/** The header switch is on when every student not yet written has the switch on (or there is none). */
export function allNotified(students: readonly RollCallStudent[], off: ReadonlySet<number>): boolean {
  return students.filter((student) => !student.written).every((student) => notifies(off, student.id));
}

/** Setting the header switch sets every student not yet written; written students keep theirs. */
export function setAllNotified(
  students: readonly RollCallStudent[],
  off: ReadonlySet<number>,
  on: boolean,
): Set<number> {
  const next = new Set(off);
  for (const student of students) {
    if (student.written) continue;
    if (on) next.delete(student.id);
    else next.add(student.id);
  }
  return next;
}

export const notificationType = (student: RollCallStudent) =>
  student.user?.notification_token ? 'Mobil' : 'SMS';

/** The chosen students and how many of them get a notice, for the footer and the confirmation. */
export function footerCounts(selected: ReadonlySet<number>, off: ReadonlySet<number>) {
  let notified = 0;
  for (const id of selected) if (notifies(off, id)) notified += 1;
  return { selected: selected.size, notified };
}

/** The body that saves a roll call. */
export function rollCallBody(input: {
  students: readonly RollCallStudent[];
  selected: ReadonlySet<number>;
  off: ReadonlySet<number>;
  participants: boolean;
  branch: number;
  date: string;
  companyId: unknown;
}) {
  return {
    participants: input.participants,
    classes_branch: input.branch,
    company_id: input.companyId,
    examination_info: input.students
      .filter((student) => input.selected.has(student.id))
      .map((student) => ({
        registration_id: student.id,
        name_lastname: student.name_lastname ?? '',
        parent_phone: student.parent_phone ?? '',
        notification_type: notificationType(student),
        ...(student.user?.notification_token ? { token: student.user.notification_token } : {}),
        examination_date: input.date,
        send_notification: notifies(input.off, student.id),
      })),
  };
}

const collator = new Intl.Collator('tr', { sensitivity: 'base' });

/** Every student of a past roll call, absent and present together, in Turkish name order. */
export function editorRows(absent: readonly BriefStudent[], present: readonly BriefStudent[]) {
  return [
    ...absent.map((student) => ({ ...student, stored: true })),
    ...present.map((student) => ({ ...student, stored: false })),
  ].sort((a, b) => collator.compare(a.name_lastname ?? '', b.name_lastname ?? ''));
}

/** Newly absent and no longer absent students against what is stored. */
export function editorCounts(rows: readonly { id: number; stored: boolean }[], absent: ReadonlySet<number>) {
  let added = 0;
  let removed = 0;
  for (const row of rows) {
    const now = absent.has(row.id);
    if (now && !row.stored) added += 1;
    if (!now && row.stored) removed += 1;
  }
  return { added, removed, changed: added + removed > 0 };
}
