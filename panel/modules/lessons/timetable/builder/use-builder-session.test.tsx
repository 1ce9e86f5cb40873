// The builder session over the real WebAssembly engine: every version is a
// model open in the engine, so the session must close the versions that leave
// the history (typing joined into one step, a redo dropped by a new edit, all
// of them when the page goes) and never one the page still draws or reads.
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { QueryClient, QueryClientProvider, queryOptions } from '@tanstack/react-query';
import { act, cleanup, renderHook, waitFor } from '@testing-library/react';
import type { ReactNode } from 'react';
import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { loadTimetableEngine, type TimetableEngine } from '@shell/engine';
import { testDocument } from '@shell/engine/generator/test-document';
import { planOf } from '../api/document-view';
import { useBuilderSession, type BuilderSession } from './use-builder-session';

vi.mock('@shell/session', () => ({ useCompanyScope: () => ({ companyId: 1, userId: 1 }) }));

// The lookups answer at once from fixed rows; the stored timetable is the shared test document.
vi.mock('../api/builder-calls', () => {
  const fixed = (key: string, data: unknown) =>
    queryOptions({ queryKey: ['fixture', key], queryFn: () => Promise.resolve(data), staleTime: Infinity });
  return {
    storedTimetableOptions: () => fixed('stored', { document: testDocument().document, revision: 'r1' }),
    staffOptions: () =>
      fixed(
        'staff',
        Array.from({ length: 13 }, (_, t) => ({ id: `t${t + 1}`, name: 'Öğretmen', surname: `${t + 1}`, job_id: 1 })),
      ),
    lessonNamesOptions: () => fixed('lessons', []),
    classLookupOptions: (kind: string) =>
      fixed(
        kind,
        kind === 'classes'
          ? [{ id: 'c1', name: '9. Sınıf' }]
          : kind === 'classBranches'
            ? [1, 2, 3, 4].map((id) => ({ id, classes_id: 'c1', name: 'ABCD'[id - 1] }))
            : [{ id: 1, name: '2025-2026 Eğitim Öğretim Yılı', is_active: true }],
      ),
  };
});

let engine: TimetableEngine;
// The tests run from the panel's folder.
const wasm = join(process.cwd(), 'generated/engine.wasm');

beforeAll(async () => {
  engine = await loadTimetableEngine(readFileSync(wasm));
});
afterEach(cleanup);

const isOpen = (handle: number) => {
  try {
    engine.write(handle);
    return true;
  } catch {
    return false;
  }
};

async function openSession() {
  const client = new QueryClient();
  client.setQueryData(['timetable-engine'], engine);
  const wrapper = ({ children }: { children: ReactNode }) => <QueryClientProvider client={client}>{children}</QueryClientProvider>;
  const hook = renderHook(() => useBuilderSession(), { wrapper });
  await waitFor(() => expect(hook.result.current.phase).toBe('editing'));
  const session = () => {
    const state = hook.result.current;
    if (state.phase !== 'editing') throw new Error(state.phase);
    return state.session;
  };
  // The checks and figures have caught up with the current version.
  const settled = () => waitFor(() => expect(session().deferred).toBe(session().version), { timeout: 2000 });
  return { hook, session, settled };
}

const historyHandles = (s: BuilderSession) =>
  [s.history.current, s.history.saved, ...s.history.past, ...s.history.future].map((v) => v.handle);

describe('the builder session keeps its versions open in the engine', () => {
  it('joins typing into one step and closes the versions typed through', async () => {
    const { session, settled } = await openSession();
    const loaded = session().version;
    const seen: number[] = [];
    const row = () => planOf(session().model, 'c1-3').find((r) => r.id === 'p1')!;
    for (const text of ['F', 'Fi', 'Fiz', 'Fizi', 'Fizik']) {
      act(() => {
        session().edit({ action: 'updatePlanRow', section: 'c1-3', row: { ...row(), subject: text } }, 'row:c1-3:p1:subject');
      });
      seen.push(session().version.handle);
    }
    expect(row().subject).toBe('Fizik');
    expect(session().history.past.map((v) => v.handle)).toEqual([loaded.handle]);
    expect(session().dirty).toBe(true);

    await settled();
    for (const handle of seen.slice(0, -1)) expect(isOpen(handle), `typed-through version ${handle}`).toBe(false);
    for (const handle of historyHandles(session())) expect(isOpen(handle)).toBe(true);
    expect(engine.write(session().version.handle)).toEqual(session().model);
  });

  it('keeps undone versions for redo until a new edit drops them', async () => {
    const { session, settled } = await openSession();
    const lock = (day: number) => act(() => void session().edit({ action: 'toggleLock', section: 'c1-1', day, period: 0 }));
    lock(0);
    const locked = session().version;
    act(() => session().undo());
    expect(session().dirty).toBe(false);
    await settled();
    expect(isOpen(locked.handle)).toBe(true);
    act(() => session().redo());
    expect(session().version).toBe(locked);
    act(() => session().undo());
    lock(1);
    await settled();
    expect(session().history.future).toEqual([]);
    expect(isOpen(locked.handle)).toBe(false);
  });

  it('adds no step for an edit that changes nothing, and counts a way back to the saved timetable as clean', async () => {
    const { session } = await openSession();
    let answer: unknown = 'not called';
    act(() => {
      answer = session().edit({ action: 'removeSection', section: '9-Z' });
    });
    expect(answer).toBeNull();
    expect(session().history.past).toEqual([]);
    act(() => void session().edit({ action: 'toggleLock', section: 'c1-2', day: 2, period: 2 }));
    act(() => void session().edit({ action: 'toggleLock', section: 'c1-2', day: 2, period: 2 }));
    expect(session().history.past).toHaveLength(2);
    expect(session().dirty).toBe(false);
  });

  it('closes every version when the page goes', async () => {
    const { hook, session, settled } = await openSession();
    act(() => void session().edit({ action: 'toggleLock', section: 'c1-1', day: 4, period: 7 }));
    act(() => void session().edit({ action: 'addRoom', name: 'Laboratuvar' }));
    await settled();
    const handles = historyHandles(session());
    expect(handles.every(isOpen)).toBe(true);
    hook.unmount();
    expect(handles.some(isOpen)).toBe(false);
  });
});
