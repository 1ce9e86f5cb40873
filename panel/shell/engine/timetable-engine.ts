// Typed functions over the engine's WebAssembly module. The module is loaded
// once (Vite embeds the file through the URL below). Functions take a stored
// document or a model kept open in the module by handle; on an open model the
// edits keep the result open under a new handle and answer only what changed.

import { createEngineCall, type EngineCall } from './generator';
import type {
  Change,
  CellInput,
  CheckResult,
  ClassHour,
  Directory,
  EditAction,
  Finding,
  HandleEdit,
  ModelView,
  PlanStatus,
  ReadResult,
  RoomUse,
  SectionSlot,
  SlotFeasibility,
  StoredClassHour,
  StoredLesson,
  TeacherLesson,
  TeacherLoad,
  TimetableDocument,
  ViewSlot,
} from './types';

const engineUrl = new URL('../../generated/engine.wasm', import.meta.url);

export class EngineError extends Error {
  readonly code: string;

  constructor(code: string, message: string) {
    super(message);
    this.name = 'EngineError';
    this.code = code;
  }
}

export type TimetableEngine = ReturnType<typeof bindEngine>;

/** A stored document, or a model kept open in the module. */
export type ModelSource = TimetableDocument | { handle: number };

function source(model: ModelSource): Record<string, unknown> {
  return typeof model.handle === 'number' && Object.keys(model).length === 1 ? { handle: model.handle } : { document: model };
}

function answer<T>(call: EngineCall, request: Record<string, unknown>): T {
  const result = call(request);
  if (!result.ok) {
    throw new EngineError(result.error?.code ?? 'engine', result.error?.message ?? 'Ders programı işlenemedi.');
  }
  return result as unknown as T;
}

/** Normal forms asked again and again while drawing (a grid compares every cell with every plan row). */
const NORMAL_CACHE_LIMIT = 10_000;

export function bindEngine(call: EngineCall) {
  const ask = <T>(request: Record<string, unknown>) => answer<T>(call, request);
  const normals = new Map<string, string>();
  const normalForm = (text: string) => {
    let normal = normals.get(text);
    if (normal === undefined) {
      normal = ask<{ normal: string }>({ op: 'text', text }).normal;
      if (normals.size >= NORMAL_CACHE_LIMIT) normals.clear();
      normals.set(text, normal);
    }
    return normal;
  };
  return {
    call,
    read: (document: unknown) => ask<ReadResult>({ op: 'read', document }),
    newDocument: () => ask<{ document: TimetableDocument }>({ op: 'newModel' }).document,
    /**
     * Keeps the document's model in the module: while a drag runs, pass
     * `{ handle }` instead of the document to the checks and maps.
     */
    open: (document: unknown) => ask<Omit<ReadResult, 'document'> & { handle: number }>({ op: 'open', document }),
    /** Opens the document and answers its written form as a view over nothing. */
    openWithView: (document: unknown) =>
      ask<Omit<ReadResult, 'document'> & { handle: number; view: ModelView }>({ op: 'open', document, view: true }),
    close: (handle: number) => ask<{ closed: boolean }>({ op: 'close', handle }).closed,
    /** The written document of an open model. */
    write: (handle: number) => ask<{ document: TimetableDocument }>({ op: 'write', handle }).document,
    /** What changed in `handle`'s written document against `base`'s (everything without a base). */
    view: (handle: number, base?: number) => ask<{ view: ModelView }>({ op: 'view', handle, base }).view,
    /** Whether two open models hold the same timetable. */
    same: (handle: number, other: number) => ask<{ same: boolean }>({ op: 'same', handle, other }).same,
    /** An edit on an open model; the model under `handle` stays as it was. */
    editOpen: (handle: number, edit: EditAction) => ask<HandleEdit>({ op: 'edit', handle, ...edit }),
    check: (document: unknown, directory: Directory) => {
      const { notes, plan, schedule } = ask<CheckResult>({ op: 'check', document, directory });
      return { notes, plan, schedule };
    },
    planCheck: (model: ModelSource, directory: Directory, sections?: string[]) =>
      ask<{ findings: Finding[] }>({ op: 'planCheck', ...source(model), directory, sections }).findings,
    scheduleCheck: (model: ModelSource, directory: Directory) =>
      ask<{ findings: Finding[] }>({ op: 'scheduleCheck', ...source(model), directory }).findings,
    computeClassHours: (document: TimetableDocument, count: number) =>
      ask<{ classHours: ClassHour[]; dayEndTime: string }>({ op: 'classHours', document, count }),
    classHourProblems: (classHours: ClassHour[]) => ask<{ problems: string[] }>({ op: 'classHours', classHours }).problems,
    placeRow: (model: ModelSource, directory: Directory, section: string, day: number, period: number, rowId: string) =>
      ask<Change>({ op: 'place', ...source(model), directory, section, day, period, rowId }),
    placeCell: (model: ModelSource, directory: Directory, section: string, day: number, period: number, cell: CellInput) =>
      ask<Change>({ op: 'place', ...source(model), directory, section, day, period, cell }),
    clear: (model: ModelSource, directory: Directory, section: string, day: number, period: number) =>
      ask<Change>({ op: 'clear', ...source(model), directory, section, day, period }),
    move: (model: ModelSource, directory: Directory, from: SectionSlot, to: SectionSlot) =>
      ask<Change>({ op: 'move', ...source(model), directory, from, to }),
    rowFeasibility: (model: ModelSource, directory: Directory, section: string, rowId: string) =>
      ask<{ slots: SlotFeasibility[] }>({ op: 'feasibility', ...source(model), directory, section, rowId }).slots,
    moveFeasibility: (model: ModelSource, directory: Directory, from: SectionSlot) =>
      ask<{ slots: SlotFeasibility[] }>({ op: 'feasibility', ...source(model), directory, from }).slots,
    edit: (document: TimetableDocument, edit: EditAction) => ask<{ document: TimetableDocument }>({ op: 'edit', document, ...edit }).document,
    teacherWeek: (model: ModelSource, teacherId: string) =>
      ask<{ slots: ViewSlot[] }>({ op: 'teacherWeek', ...source(model), teacherId }).slots,
    roomWeek: (model: ModelSource, roomId: string) => ask<{ slots: ViewSlot[] }>({ op: 'roomWeek', ...source(model), roomId }).slots,
    roomUse: (model: ModelSource) => ask<{ rooms: RoomUse[] }>({ op: 'roomUse', ...source(model) }).rooms,
    teacherLoads: (model: ModelSource) => ask<{ teachers: TeacherLoad[] }>({ op: 'teacherLoads', ...source(model) }).teachers,
    planStatus: (model: ModelSource, section: string) => ask<PlanStatus>({ op: 'planStatus', ...source(model), section }),
    /** The plan status of several sections in one reading of the model. */
    planStatuses: (model: ModelSource, sections: string[]) =>
      ask<{ statuses: Record<string, PlanStatus> }>({ op: 'planStatus', ...source(model), sections }).statuses,
    widenSections: (model: ModelSource, sections: string[]) =>
      ask<{ sections: string[]; added: string[] }>({ op: 'widenSections', ...source(model), sections }),
    stored: {
      weekday: (date: Date) =>
        ask<{ weekday: number }>({ op: 'stored', what: 'weekday', year: date.getFullYear(), month: date.getMonth() + 1, date: date.getDate() })
          .weekday,
      classHours: (document: unknown) => ask<{ classHours: StoredClassHour[] }>({ op: 'stored', what: 'classHours', document }).classHours,
      periodAt: (document: unknown, minute: number) =>
        ask<{ period: number | null }>({ op: 'stored', what: 'periodAt', document, minute }).period,
      sectionLessons: (document: unknown, classId: string, sectionId: string, day: number) =>
        ask<{ lessons: StoredLesson[] }>({ op: 'stored', what: 'sectionLessons', document, classId, sectionId, day }).lessons,
      teacherLessons: (document: unknown, teacherId: string, day: number) =>
        ask<{ lessons: TeacherLesson[] }>({ op: 'stored', what: 'teacherLessons', document, teacherId, day }).lessons,
      workDays: (document: unknown, extra: number[] = []) =>
        ask<{ workDays: number[] }>({ op: 'stored', what: 'workDays', document, extra }).workDays,
    },
    normalForm,
    sortTurkish: (names: string[]) => ask<{ sorted: string[] }>({ op: 'text', sort: names }).sorted,
  };
}

let loaded: Promise<TimetableEngine> | null = null;

/**
 * The engine, loaded once. Pass the module's bytes where there is no fetch of
 * the embedded asset (tests under Node read the file themselves).
 */
export function loadTimetableEngine(source?: BufferSource | WebAssembly.Module): Promise<TimetableEngine> {
  if (source) return createEngineCall(source).then(bindEngine);
  if (!loaded) {
    loaded = fetch(engineUrl)
      .then((response) => {
        if (!response.ok) throw new EngineError('engine-load', 'Ders programı motoru yüklenemedi.');
        return response.arrayBuffer();
      })
      .then((bytes) => createEngineCall(bytes))
      .then(bindEngine);
    loaded.catch(() => {
      loaded = null;
    });
  }
  return loaded;
}
