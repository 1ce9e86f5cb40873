// The builder's session: the engine, the stored timetable read into a model,
// the edit history, the directory from the lookups, and the checks run on a
// deferred copy of the model so that typing stays smooth.

import { useCallback, useDeferredValue, useMemo, useState } from 'react';
import { useQuery } from '@tanstack/react-query';
import { useCompanyScope } from '@shell/session';
import {
  loadTimetableEngine,
  type Change,
  type Directory,
  type EditAction,
  type Finding,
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
import { sameDocument, sectionKeys, planOf, settingsOf } from '../api/document-view';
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

export interface BuilderSession {
  engine: TimetableEngine;
  history: EditHistory<TimetableDocument>;
  model: TimetableDocument;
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
  /** An engine edit; edits with the same tag close together form one undo step. */
  edit: (action: EditAction, tag?: string | null) => void;
  /** A placement change the engine answered; only applied ones change anything. */
  applyChange: (change: Change) => void;
  replace: (document: TimetableDocument, tag?: string | null) => void;
  undo: () => void;
  redo: () => void;
  /** After a save: the sent model is the saved one, the new revision the base. */
  markSaved: (sent: TimetableDocument, revision: string) => void;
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
  history: EditHistory<TimetableDocument>;
  revision?: string;
  notes: Note[];
  firstStep: StepId;
}

function readStored(engine: TimetableEngine, stored: LoadedTimetable): Loaded {
  const read = engine.read(stored.document);
  const derived = read.notes.some((note) => note.code === 'work-days-derived');
  const first: StepId =
    !read.exists || sectionKeys(read.document).length === 0 || derived ? 'settings' : 'program';
  return { history: loaded(read.document), revision: stored.revision, notes: read.notes, firstStep: first };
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
  const [own, setState] = useState<Loaded | null>(null);
  const state = own ?? initial;

  const current = state?.history.current;
  const deferred = useDeferredValue(current);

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
    if (!engine || !deferred || !staffReady) return { plan: [] as Finding[], schedule: [] as Finding[] };
    const planned = sectionKeys(deferred).filter((key) => planOf(deferred, key).length > 0);
    return {
      plan: engine.planCheck(deferred, directory, planned),
      schedule: engine.scheduleCheck(deferred, directory),
    };
  }, [engine, deferred, directory, staffReady]);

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

  const change = useCallback((next: (history: EditHistory<TimetableDocument>) => EditHistory<TimetableDocument>) => {
    setState((s) => {
      const base = s ?? initial;
      return base ? { ...base, history: next(base.history) } : base;
    });
  }, [initial]);

  const retry = useCallback(() => {
    setState(null);
    void stored.refetch();
    if (engineQuery.isError) void engineQuery.refetch();
  }, [stored, engineQuery]);

  if (stored.isError || engineQuery.isError) return { phase: 'failed', retry };
  if (!engine || !state || !current) return { phase: 'loading' };

  const names = new Map(branches.map((b) => [b.key, b.name]));
  const teacherNames = new Map(teachers.all.map((t) => [t.id, t.name]));
  const activePeriod = (periods.data ?? []).find((row) => row.is_active === true) ?? periods.data?.[0];

  const session: BuilderSession = {
    engine,
    history: state.history,
    model: current,
    dirty: isDirty(state.history, sameDocument),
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
    edit: (action, tag = null) => change((h) => edited(h, engine.edit(h.current, action), sameDocument, tag, Date.now())),
    applyChange: (answer) => {
      if (answer.applied && answer.document) {
        const next = answer.document;
        change((h) => edited(h, next, sameDocument, null, Date.now()));
      }
    },
    replace: (document, tag = null) => change((h) => edited(h, document, sameDocument, tag, Date.now())),
    undo: () => change(undone),
    redo: () => change(redone),
    markSaved: (sent, revision) => {
      setState((s) => {
        const base = s ?? initial;
        return base ? { ...base, revision, history: savedAs(base.history, sent) } : base;
      });
    },
    load: (next) => setState(readStored(engine, next)),
  };
  return { phase: 'editing', session, firstStep: state.firstStep };
}

/** The number of periods a day and the work days, the two settings everything else rests on. */
export function frame(document: TimetableDocument) {
  const settings = settingsOf(document);
  return { periods: settings.classHours.length, workDays: settings.workDays };
}
