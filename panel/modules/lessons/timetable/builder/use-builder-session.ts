// The builder's session: the engine with the timetable open in it by handle,
// the edit history of those handles, the directory from the lookups, and the
// checks run on a deferred version so that typing stays smooth. Every version
// is a model the engine keeps open; the session holds its handle and the
// written document the engine answered for drawing, patched by each edit.

import { useCallback, useDeferredValue, useEffect, useMemo, useRef, useState } from 'react';
import { useQuery } from '@tanstack/react-query';
import { useCompanyScope } from '@shell/session';
import {
  loadTimetableEngine,
  type Change,
  type Directory,
  type EditAction,
  type Finding,
  type HandleEdit,
  type Note,
  type TimetableDocument,
  type TimetableEngine,
} from '@shell/engine';
import {
  classLookupOptions,
  lessonNamesOptions,
  staffOptions,
  storedTimetableOptions,
  type LoadedTimetable,
  type StaffRow,
} from '../api/builder-calls';
import { sectionKeys, planOf, settingsOf, withView } from '../api/document-view';
import { edited, isDirty, loaded, redone, savedAs, undone, type EditHistory } from '../api/edit-history';
import type { StepId } from './step-badges';

export interface Teacher {
  id: string;
  name: string;
  major: string;
  active: boolean;
}

export interface Branch {
  key: string;
  name: string;
  classId: string;
  sectionId: string;
}

/** One version of the timetable: the engine's open model and its written document. */
export interface Version {
  handle: number;
  doc: TimetableDocument;
}

const sameVersion = (a: Version, b: Version) => a.handle === b.handle;

/** How long typing must pause before the checks follow it. */
export const CHECK_PAUSE_MS = 300;

export interface BuilderSession {
  engine: TimetableEngine;
  history: EditHistory<Version>;
  /** The current version's written document, for drawing. */
  model: TimetableDocument;
  version: Version;
  /** The current version for the engine's calls. */
  source: { handle: number };
  /** A version that follows the current one when the page has time: figures over every branch read it. */
  deferred: Version;
  dirty: boolean;
  revision?: string;
  notes: Note[];
  workDaysDerived: boolean;
  branches: Branch[];
  branchName: (key: string) => string;
  teachers: Teacher[];
  teacherName: (id: string) => string;
  staffReady: boolean;
  staffFailed: boolean;
  directory: Directory;
  subjects: string[];
  schoolYear: string;
  planFindings: Finding[];
  scheduleFindings: Finding[];
  /**
   * Engine edits on the current version, one after the other, as one undo step; edits with the
   * same tag close together join one step. Answers the new version, or null when nothing changed.
   */
  edit: (action: EditAction | EditAction[], tag?: string | null) => Version | null;
  /**
   * A placement on the current version after the given edits (say, adding the branch), as one
   * undo step when the engine applies it; the engine's answer is handed back.
   */
  change: (call: (source: { handle: number }) => Change, before?: EditAction[]) => Change;
  /** A whole document (a generator's result) as the next version. */
  replace: (document: TimetableDocument, tag?: string | null) => void;
  undo: () => void;
  redo: () => void;
  /** After a save: the sent version (with the document sent) is the saved one, the new revision the base. */
  markSaved: (sent: Version, document: TimetableDocument, revision: string) => void;
  /** Loads a stored timetable as current and saved; the undo history is emptied. */
  load: (stored: LoadedTimetable) => void;
}

export type BuilderState =
  | { phase: 'loading' }
  | { phase: 'failed'; retry: () => void }
  | { phase: 'editing'; session: BuilderSession; firstStep: StepId };

const byName = (engine: TimetableEngine, names: string[]) => {
  const order = new Map(engine.sortTurkish(names).map((name, index) => [name, index]));
  return (a: { name: string }, b: { name: string }) => (order.get(a.name) ?? 0) - (order.get(b.name) ?? 0);
};

function teachersOf(rows: StaffRow[]): { all: Teacher[]; offered: Teacher[] } {
  const all = rows.map((row) => ({
    id: String(row.id),
    name: [row.name, row.surname].filter(Boolean).join(' '),
    major: row.major_name ?? '',
    active: row.is_active !== false,
  }));
  const offered = rows
    .map((row, index) => ({ row, teacher: all[index] }))
    .filter(({ row }) => Number(row.job_id) === 1)
    .map(({ teacher }) => teacher);
  return { all, offered };
}

interface Loaded {
  history: EditHistory<Version>;
  revision?: string;
  notes: Note[];
  firstStep: StepId;
}

function readStored(engine: TimetableEngine, stored: LoadedTimetable): Loaded {
  const read = engine.openWithView(stored.document);
  const doc = withView(null, read.view);
  const derived = read.notes.some((note) => note.code === 'work-days-derived');
  const first: StepId = !read.exists || sectionKeys(doc).length === 0 || derived ? 'settings' : 'program';
  return { history: loaded({ handle: read.handle, doc }), revision: stored.revision, notes: read.notes, firstStep: first };
}

function handlesOf(history: EditHistory<Version> | undefined): Set<number> {
  if (!history) return new Set();
  return new Set([history.current, history.saved, ...history.past, ...history.future].map((v) => v.handle));
}

/** Edits applied one after the other; handles made on the way (not the last) are closed. */
function chained(engine: TimetableEngine, base: Version, actions: EditAction[]): Version {
  let at = base;
  for (const action of actions) {
    const answer: HandleEdit = engine.editOpen(at.handle, action);
    if (!answer.modified || !answer.view) continue;
    if (at !== base) engine.close(at.handle);
    at = { handle: answer.handle, doc: withView(at.doc, answer.view) };
  }
  return at;
}

export function useBuilderSession(): BuilderState {
  const { companyId } = useCompanyScope();
  const engineQuery = useQuery({
    queryKey: ['timetable-engine'],
    queryFn: () => loadTimetableEngine(),
    staleTime: Infinity,
    gcTime: Infinity,
    retry: false,
  });
  const stored = useQuery(storedTimetableOptions(companyId));
  const staff = useQuery(staffOptions(companyId));
  const classes = useQuery(classLookupOptions('classes', companyId));
  const branchRows = useQuery(classLookupOptions('classBranches', companyId));
  const periods = useQuery(classLookupOptions('periods', companyId));
  const lessons = useQuery(lessonNamesOptions(companyId));

  const engine = engineQuery.data;
  // The stored version as read; once edited, saved or reloaded the session holds its own.
  const initial = useMemo(
    () => (engine && stored.data ? readStored(engine, stored.data) : null),
    [engine, stored.data],
  );
  const [own, setOwn] = useState<Loaded | null>(null);
  const state = own ?? initial;
  // The state the next edit starts from: set at once by every change, before React draws it.
  const ownRef = useRef<Loaded | null>(null);
  const initialRef = useRef<Loaded | null>(initial);
  useEffect(() => {
    initialRef.current = initial;
  }, [initial]);
  const latest = useCallback(() => ownRef.current ?? initialRef.current, []);
  // Handles that left the history, closed once the deferred version no longer reads them.
  const leaving = useRef<number[]>([]);

  const current = state?.history.current;
  // The checks and figures over every branch follow the current version once typing pauses, and
  // then at the page's leisure: a key press never waits for them.
  const [checked, setChecked] = useState<Version | undefined>(current);
  const typing = state !== null && state.history.lastTag !== null;
  useEffect(() => {
    const timer = setTimeout(() => setChecked(current), typing ? CHECK_PAUSE_MS : 0);
    return () => clearTimeout(timer);
  }, [current, typing]);
  const deferredVersion = useDeferredValue(checked ?? current);
  const deferred = deferredVersion?.doc;

  const commit = useCallback(
    (next: Loaded) => {
      const keep = handlesOf(next.history);
      for (const handle of handlesOf(latest()?.history)) if (!keep.has(handle)) leaving.current.push(handle);
      ownRef.current = next;
      setOwn(next);
    },
    [latest],
  );
  useEffect(() => {
    if (!engine || deferredVersion !== current || leaving.current.length === 0) return;
    const live = handlesOf(latest()?.history);
    for (const handle of leaving.current) if (!live.has(handle)) engine.close(handle);
    leaving.current = [];
  });
  // A stored version read but never taken over (a refetch while nothing was edited) is closed.
  useEffect(
    () => () => {
      if (!engine || !initial) return;
      const live = handlesOf(latest()?.history);
      for (const handle of handlesOf(initial.history)) if (!live.has(handle)) engine.close(handle);
    },
    [engine, initial, latest],
  );
  useEffect(
    () => () => {
      if (!engine) return;
      for (const handle of [...handlesOf(latest()?.history), ...leaving.current]) engine.close(handle);
    },
    [engine, latest],
  );

  const teachers = useMemo(() => teachersOf(staff.data ?? []), [staff.data]);

  const branches = useMemo((): Branch[] => {
    if (!engine) return [];
    const classNames = new Map((classes.data ?? []).map((row) => [String(row.id), row.name ?? '']));
    const list: Branch[] = (branchRows.data ?? []).map((row) => {
      const classId = String(row.classes_id ?? row.class?.id ?? '');
      const className = classNames.get(classId) || row.class?.name || `Sınıf #${classId}`;
      return {
        key: `${classId}-${row.id}`,
        classId,
        sectionId: String(row.id),
        name: `${className} / ${row.name ?? `Şube #${row.id}`}`,
      };
    });
    const known = new Set(list.map((b) => b.key));
    for (const key of deferred ? sectionKeys(deferred) : []) {
      if (known.has(key)) continue;
      const [classId, ...rest] = key.split('-');
      const sectionId = rest.join('-');
      list.push({
        key,
        classId,
        sectionId,
        name: `${classNames.get(classId) || `Sınıf #${classId}`} / Şube #${sectionId}`,
      });
    }
    return list.sort(byName(engine, list.map((b) => b.name)));
  }, [engine, classes.data, branchRows.data, deferred]);

  const directory = useMemo(
    (): Directory => ({
      teachers: teachers.all.map(({ id, name, active }) => ({ id, name, active })),
      sections: branches.map(({ key, name }) => ({ key, name })),
    }),
    [teachers.all, branches],
  );

  const staffReady = staff.isSuccess;
  const checks = useMemo(() => {
    if (!engine || !deferredVersion || !staffReady) return { plan: [] as Finding[], schedule: [] as Finding[] };
    const doc = deferredVersion.doc;
    const planned = sectionKeys(doc).filter((key) => planOf(doc, key).length > 0);
    const source = { handle: deferredVersion.handle };
    return {
      plan: engine.planCheck(source, directory, planned),
      schedule: engine.scheduleCheck(source, directory),
    };
  }, [engine, deferredVersion, directory, staffReady]);

  const subjects = useMemo(() => {
    if (!engine) return [];
    const seen = new Map<string, string>();
    const add = (name: string) => {
      const normal = engine.normalForm(name);
      if (normal !== '' && !seen.has(normal)) seen.set(normal, name.trim());
    };
    (lessons.data ?? []).forEach(add);
    teachers.offered.forEach((t) => t.major && add(t.major));
    if (deferred) for (const key of sectionKeys(deferred)) planOf(deferred, key).forEach((row) => add(row.subject));
    return engine.sortTurkish([...seen.values()]);
  }, [engine, lessons.data, teachers.offered, deferred]);

  const update = useCallback(
    (next: (history: EditHistory<Version>) => EditHistory<Version>) => {
      const base = latest();
      if (base) commit({ ...base, history: next(base.history) });
    },
    [commit, latest],
  );

  const retry = useCallback(() => {
    ownRef.current = null;
    setOwn(null);
    void stored.refetch();
    if (engineQuery.isError) void engineQuery.refetch();
  }, [stored, engineQuery]);

  if (stored.isError || engineQuery.isError) return { phase: 'failed', retry };
  if (!engine || !state || !current || !deferredVersion) return { phase: 'loading' };

  const names = new Map(branches.map((b) => [b.key, b.name]));
  const teacherNames = new Map(teachers.all.map((t) => [t.id, t.name]));
  const activePeriod = (periods.data ?? []).find((row) => row.is_active === true) ?? periods.data?.[0];

  const step = (next: Version, tag: string | null) => {
    update((h) => edited(h, next, sameVersion, tag, Date.now()));
  };
  const editing = (actions: EditAction[], tag: string | null): Version | null => {
    const base = latest()?.history.current;
    if (!base) return null;
    const next = chained(engine, base, actions);
    if (next === base) return null;
    step(next, tag);
    return next;
  };

  const session: BuilderSession = {
    engine,
    history: state.history,
    model: current.doc,
    version: current,
    source: { handle: current.handle },
    deferred: deferredVersion,
    dirty: isDirty(state.history, (a, b) => a.handle === b.handle || engine.same(a.handle, b.handle)),
    revision: state.revision,
    notes: state.notes,
    workDaysDerived: state.notes.some((note) => note.code === 'work-days-derived'),
    branches,
    branchName: (key) => names.get(key) ?? key,
    teachers: [...teachers.offered].sort(byName(engine, teachers.offered.map((t) => t.name))),
    teacherName: (id) => teacherNames.get(id) ?? `Kayıtsız öğretmen (#${id})`,
    staffReady,
    staffFailed: staff.isError,
    directory,
    subjects,
    schoolYear: typeof activePeriod?.name === 'string' ? activePeriod.name : '',
    planFindings: checks.plan,
    scheduleFindings: checks.schedule,
    edit: (action, tag = null) => editing(Array.isArray(action) ? action : [action], tag),
    change: (call, before = []) => {
      const base = latest()?.history.current;
      if (!base) return { applied: false, violations: [], changed: [] };
      const at = chained(engine, base, before);
      const answer = call({ handle: at.handle });
      // The version the edits before the call made is only a step on the way.
      if (at !== base) engine.close(at.handle);
      if (answer.applied && answer.modified && answer.view && answer.handle !== undefined)
        step({ handle: answer.handle, doc: withView(at.doc, answer.view) }, null);
      return answer;
    },
    replace: (document, tag = null) => {
      const base = latest()?.history.current;
      const opened = engine.openWithView(document);
      if (!base || engine.same(opened.handle, base.handle)) {
        engine.close(opened.handle);
        return;
      }
      step({ handle: opened.handle, doc: withView(null, opened.view) }, tag);
    },
    undo: () => update(undone),
    redo: () => update(redone),
    markSaved: (sent, document, revision) => {
      const base = latest();
      if (!base) return;
      // The sent version may have left the history while the save ran: keep it open again.
      const kept = handlesOf(base.history).has(sent.handle) ? sent : { handle: engine.open(document).handle, doc: sent.doc };
      commit({ ...base, revision, history: savedAs(base.history, kept) });
    },
    load: (next) => commit(readStored(engine, next)),
  };
  return { phase: 'editing', session, firstStep: state.firstStep };
}

/** The number of periods a day and the work days, the two settings everything else rests on. */
export function frame(document: TimetableDocument) {
  const settings = settingsOf(document);
  return { periods: settings.classHours.length, workDays: settings.workDays };
}
