// Read-only views over a document as the engine writes it, for drawing the
// builder. Nothing here decides a rule: placements, checks and edits are the
// engine's; these only say what stands where.

import type { ClassHour, ModelView, TimetableDocument } from '@shell/engine';

export const DAY_NAMES = ['Pazartesi', 'Salı', 'Çarşamba', 'Perşembe', 'Cuma', 'Cumartesi', 'Pazar'];

export function dayName(day: number): string {
  return DAY_NAMES[day] ?? `${day + 1}. gün`;
}

export function slotLabel(day: number, period: number): string {
  return `${dayName(day)} ${period + 1}. ders`;
}

export interface PlanPart {
  subject: string;
  teacherId: string | null;
  roomId?: string;
}

export interface PlanRow {
  id: string;
  subject: string;
  teacherId: string | null;
  weeklyHours: number;
  maxPerDay: number;
  block: boolean;
  roomId?: string;
  sharedId?: string;
  groups?: PlanPart[];
}

export interface GridCell {
  subject: string;
  teacher: string;
  groups?: { subject: string; teacher: string }[];
}

export interface Room {
  id: string;
  name: string;
}

export interface Settings {
  breakTime: number;
  lunchBreakAfter: number;
  lunchBreakDuration: number;
  dayStartTime: string;
  dayEndTime: string;
  lessonDuration: number;
  classHours: ClassHour[];
  workDays: number[];
  rooms: Room[];
}

export interface TeacherSettings {
  unavailable: [number, number][];
  maxDaily: number | null;
  weeklyHours: number | null;
  consecutiveLessons: number | null;
}

type Raw = Record<string, unknown>;

const record = (value: unknown): Raw =>
  value && typeof value === 'object' && !Array.isArray(value) ? (value as Raw) : {};
const list = (value: unknown): unknown[] => (Array.isArray(value) ? value : []);
const num = (value: unknown, fallback: number) => (typeof value === 'number' ? value : fallback);

export function settingsOf(document: TimetableDocument): Settings {
  const s = record(document.settings);
  return {
    breakTime: num(s.breakTime, 10),
    lunchBreakAfter: num(s.lunchBreakAfter, 4),
    lunchBreakDuration: num(s.lunchBreakDuration, 45),
    dayStartTime: typeof s.dayStartTime === 'string' ? s.dayStartTime : '08:30',
    dayEndTime: typeof s.dayEndTime === 'string' ? s.dayEndTime : '15:35',
    lessonDuration: num(s.lessonDuration, 40),
    classHours: list(s.classHours).map((entry) => {
      const e = record(entry);
      return { startTime: String(e.startTime ?? ''), endTime: String(e.endTime ?? '') };
    }),
    workDays: list(s.workDays).filter((d): d is number => typeof d === 'number'),
    rooms: list(s.rooms).map((entry) => {
      const e = record(entry);
      return { id: String(e.id ?? ''), name: String(e.name ?? e.id ?? '') };
    }),
  };
}

export function sectionKeys(document: TimetableDocument): string[] {
  return list(document.timetables).map((entry) => {
    const e = record(entry);
    return `${String(e.classId)}-${String(e.section)}`;
  });
}

export function planOf(document: TimetableDocument, section: string): PlanRow[] {
  return list(record(record(document.settings).plans)[section]) as PlanRow[];
}

export function gridOf(document: TimetableDocument, section: string): GridCell[][] {
  for (const entry of list(document.timetables)) {
    const e = record(entry);
    if (`${String(e.classId)}-${String(e.section)}` === section) return list(e.schedule) as GridCell[][];
  }
  return [];
}

export function cellAt(document: TimetableDocument, section: string, day: number, period: number): GridCell | null {
  const cell = gridOf(document, section)[day]?.[period];
  return cell && (cell.subject !== '' || cell.teacher !== '') ? cell : null;
}

export function locksOf(document: TimetableDocument, section: string): Set<string> {
  const pairs = list(record(record(document.settings).locks)[section]) as [number, number][];
  return new Set(pairs.map(([day, period]) => `${day}:${period}`));
}

export function teacherSettingsOf(document: TimetableDocument, teacherId: string): TeacherSettings {
  const t = record(record(document.teacher_settings)[teacherId]);
  const positive = (value: unknown) => (typeof value === 'number' && value > 0 ? value : null);
  return {
    unavailable: list(t.unavailable) as [number, number][],
    maxDaily: positive(t.maxDaily),
    weeklyHours: positive(t.weeklyHours),
    consecutiveLessons: positive(t.consecutiveLessons),
  };
}

/** Filled slots of a section on days outside the given ones, or in periods from `from` on. */
export function lessonsWhere(document: TimetableDocument, keep: (day: number, period: number) => boolean): number {
  let count = 0;
  for (const key of sectionKeys(document)) {
    gridOf(document, key).forEach((row, day) =>
      row.forEach((cell, period) => {
        if ((cell.subject !== '' || cell.teacher !== '') && !keep(day, period)) count += 1;
      }),
    );
  }
  return count;
}

/** The days a grid row is drawn for: the work days, plus any day holding lessons. */
export function shownDays(document: TimetableDocument, sections: string[]): number[] {
  const days = new Set(settingsOf(document).workDays);
  for (const key of sections)
    gridOf(document, key).forEach((row, day) => {
      if (row.some((cell) => cell.subject !== '' || cell.teacher !== '')) days.add(day);
    });
  return [...days].sort((a, b) => a - b);
}

/** The periods drawn: the defined ones, plus any filled column beyond. */
export function shownPeriods(document: TimetableDocument, sections: string[]): number {
  let width = settingsOf(document).classHours.length;
  for (const key of sections)
    for (const row of gridOf(document, key))
      row.forEach((cell, period) => {
        if (cell.subject !== '' || cell.teacher !== '') width = Math.max(width, period + 1);
      });
  return width;
}

const entryKey = (entry: unknown) => {
  const e = record(entry);
  return `${String(e.classId)}-${String(e.section)}`;
};

/**
 * The written document after an edit on an open model: `view` holds the parts the engine says
 * changed; every other part is kept as the same object, so views of unchanged branches stay put.
 * Without a document the view is the whole document (as `openWithView` answers it).
 */
export function withView(document: TimetableDocument | null, view: ModelView): TimetableDocument {
  const before = record(document?.settings);
  const oldPlans = record(before.plans);
  const oldLocks = record(before.locks);
  const entries = new Map(list(document?.timetables).map((entry) => [entryKey(entry), entry]));
  const order = view.order ?? [...entries.keys()];
  const changed = view.sections;
  const plans: Raw = {};
  const locks: Raw = {};
  const timetables: unknown[] = [];
  for (const key of order) {
    const part = changed[key];
    plans[key] = part ? part.plan : (oldPlans[key] ?? []);
    const lock = part ? (part.locks.length > 0 ? part.locks : undefined) : oldLocks[key];
    if (lock !== undefined) locks[key] = lock;
    timetables.push(part ? part.entry : entries.get(key));
  }
  const { plans: _plans, locks: _locks, ...kept } = before;
  void _plans;
  void _locks;
  return {
    settings: { ...(view.settings ?? kept), plans, locks },
    timetables,
    teacher_settings: view.teacherSettings ?? document?.teacher_settings ?? {},
  };
}

/** The document with the given branches' grids replaced (a generator result), as stored. */
export function withGrids(
  document: TimetableDocument,
  grids: Record<string, { subject: string; teacher: string; groups?: { subject: string; teacher: string }[] }[][]>,
): TimetableDocument {
  const timetables = list(document.timetables).map((entry) => {
    const e = record(entry);
    const grid = grids[`${String(e.classId)}-${String(e.section)}`];
    return grid ? { ...e, schedule: grid } : e;
  });
  return { ...document, timetables };
}
