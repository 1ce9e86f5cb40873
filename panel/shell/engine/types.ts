// The engine's JSON forms as the panel sees them. Documents travel in the
// stored form (GET /timetable/list-new), so the panel never models them
// field by field; everything the engine answers is typed here.

export type TimetableDocument = Record<string, unknown>;

export type Severity = 'error' | 'warning';

export type SectionSlot = { section: string; day: number; period: number };

export type Slot = { day: number; period: number };

export type Note = { code: string; message: string; section?: string };

export type Finding = {
  code: string;
  severity: Severity;
  message: string;
  sections?: string[];
  cells?: SectionSlot[];
  rowId?: string;
  teacherId?: string;
  roomId?: string;
  sharedId?: string;
  split?: boolean;
  /** Capacity findings: the planned hours beyond what the slots allow. */
  overHours?: number;
};

export type DirectoryTeacher = { id: string; name: string; active: boolean };
export type DirectorySection = { key: string; name: string };
export type Directory = { teachers: DirectoryTeacher[]; sections: DirectorySection[] };

export type Violation = { code: string; message: string; at?: SectionSlot; teacherId?: string; roomId?: string };

export type Change = {
  applied: boolean;
  /** Present when applied to a document. */
  document?: TimetableDocument;
  violations: Violation[];
  changed: SectionSlot[];
  /** Applied to an open model: the new version's handle and what changed in its written document. */
  handle?: number;
  modified?: boolean;
  view?: ModelView;
};

/** A section's parts of the written document. */
export type SectionView = { plan: unknown[]; locks: [number, number][]; entry: Record<string, unknown> };

/**
 * What changed in an open model's written document: the settings (without plans and locks), the
 * teacher settings, the section keys in order (when they changed) and each changed section.
 */
export type ModelView = {
  settings?: Record<string, unknown>;
  teacherSettings?: Record<string, unknown>;
  order?: string[];
  sections: Record<string, SectionView>;
};

/** An edit on an open model: the new version's handle (the same one when nothing changed). */
export type HandleEdit = { handle: number; modified: boolean; view?: ModelView };

export type Drop = 'allowed' | 'swaps' | 'unchanged' | 'refused';

export type SlotFeasibility = Slot & { drop: Drop; reason?: string; partners?: SectionSlot[] };

export type CellInput = { subject: string; teacherId: string; groups?: { subject: string; teacherId: string }[] };

export type ReadResult = { document: TimetableDocument; notes: Note[]; exists: boolean; revision?: string };

export type CheckResult = { notes: Note[]; plan: Finding[]; schedule: Finding[] };

export type ClassHour = { startTime: string; endTime: string };

export type ViewLesson = { sections: string[]; subject: string; teacherIds: string[]; roomId?: string; sharedId?: string };
export type ViewSlot = Slot & { lessons: ViewLesson[] };

export type RoomUse = {
  roomId: string;
  usedSlots: number;
  plannedHours: number;
  planRows: number;
  capacity: number;
  overCapacity: boolean;
};

export type TeacherLoad = {
  teacherId: string;
  taughtSlots: number;
  plannedHours: number;
  weeklyLimit: number | null;
  maxDaily: number | null;
  perDay: number[];
  unavailableSlots: number;
  availableSlots: number;
  overLimit: boolean;
  sections: string[];
};

export type PlanStatus = {
  rows: { rowId: string; placed: number; target: number; missing: number; extra: number }[];
  offPlan: { subject: string; teacherId: string; slots: Slot[] }[];
  placed: number;
  target: number;
  missing: number;
  extra: number;
  offPlanHours: number;
  complete: boolean;
};

export type StoredClassHour = { period: number; start: number; end: number };

export type StoredLesson = {
  period: number;
  start: number | null;
  end: number | null;
  subject: string;
  teacherIds: string[];
  parts: { subject: string; teacherId: string }[];
};

export type TeacherLesson = {
  period: number;
  subjects: string[];
  sections: { classId: string; sectionId: string }[];
  roomName: string | null;
};

/** The model operations of the builder; each answers the changed document. */
export type EditAction =
  | { action: 'addSection'; classId: string; sectionId: string }
  | { action: 'removeSection'; section: string }
  | { action: 'addPlanRow'; section: string; row?: Record<string, unknown> }
  | { action: 'updatePlanRow'; section: string; row: Record<string, unknown> }
  | { action: 'removePlanRow'; section: string; rowId: string; keepCells?: boolean }
  | { action: 'makeShared'; section: string; rowId: string; partners: string[] }
  | { action: 'detachShared'; section: string; rowId: string }
  | { action: 'copyPlan'; source: string; targets: string[]; copyTeachers: boolean }
  | { action: 'toggleLock'; section: string; day: number; period: number }
  | { action: 'lockAll'; section: string }
  | { action: 'unlockAll'; section: string }
  | { action: 'clearSection'; section: string }
  | { action: 'addRoom'; name: string }
  | { action: 'renameRoom'; roomId: string; name: string }
  | { action: 'removeRoom'; roomId: string }
  | {
      action: 'setTeacherConstraints';
      teacherId: string;
      unavailable?: [number, number][];
      maxDaily?: number | null;
      weeklyHours?: number | null;
      consecutiveLessons?: number | null;
    }
  | { action: 'setWorkDays'; days: number[] }
  | { action: 'setClassHours'; classHours: ClassHour[] }
  | {
      action: 'setDurations';
      count: number;
      dayStartTime?: string;
      lessonDuration?: number;
      breakTime?: number;
      lunchBreakAfter?: number;
      lunchBreakDuration?: number;
    };
