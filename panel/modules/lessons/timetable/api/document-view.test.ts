// @vitest-environment node
// The builder draws from the written document it keeps patched by each edit on
// the open model: after every edit the patched document must be what the
// engine writes for the new version, and parts that did not change must stay
// the same objects (unchanged branches are not drawn again).
import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { beforeAll, describe, expect, it } from 'vitest';
import { loadTimetableEngine, type EditAction, type TimetableEngine } from '@shell/engine';
import { testDocument } from '@shell/engine/generator/test-document';
import { planOf, withView } from './document-view';

let engine: TimetableEngine;
const wasm = fileURLToPath(new URL('../../../../generated/engine.wasm', import.meta.url));

beforeAll(async () => {
  engine = await loadTimetableEngine(readFileSync(wasm));
});

const row = (section: string, id: string) => {
  const found = planOf(testDocument().document, section).find((r) => r.id === id);
  if (!found) throw new Error(`no row ${id}`);
  return found as unknown as Record<string, unknown>;
};

// Each edit with the branches whose parts it may change; every other branch must keep its objects.
const edits: [string, EditAction, string[] | 'all'][] = [
  ['typing a subject', { action: 'updatePlanRow', section: 'c1-3', row: { ...row('c1-3', 'p1'), subject: 'Matematik U' } }, ['c1-3']],
  ['shared hours reach the partner', { action: 'updatePlanRow', section: 'c1-1', row: { ...row('c1-1', 'p6'), weeklyHours: 3 } }, ['c1-1', 'c1-2']],
  ['a new branch', { action: 'addSection', classId: 'c2', sectionId: '1' }, ['c2-1']],
  // Removing one branch of a shared lesson leaves its partner's row unshared.
  ['a branch removed', { action: 'removeSection', section: 'c1-2' }, ['c1-1']],
  ['a lock', { action: 'toggleLock', section: 'c1-4', day: 0, period: 0 }, ['c1-4']],
  ['a teacher limit', { action: 'setTeacherConstraints', teacherId: 't2', maxDaily: 3 }, []],
  ['a room', { action: 'addRoom', name: 'Laboratuvar' }, []],
  ['fewer periods', { action: 'setDurations', count: 6 }, 'all'],
];

describe('the written document patched by edits on the open model', () => {
  it.each(edits)('%s', (_name, action, touched) => {
    const opened = engine.openWithView(testDocument().document);
    const before = withView(null, opened.view);
    expect(before).toEqual(engine.write(opened.handle));

    const answer = engine.editOpen(opened.handle, action);
    expect(answer.modified).toBe(true);
    const after = withView(before, answer.view!);
    expect(after).toEqual(engine.write(answer.handle));
    // The version the edit started from stays as it was: it is the undo step.
    expect(engine.write(opened.handle)).toEqual(before);

    const entries = (doc: typeof before) =>
      new Map((doc.timetables as { classId: string; section: string }[]).map((e) => [`${e.classId}-${e.section}`, e]));
    const old = entries(before);
    for (const [key, entry] of entries(after)) {
      const kept = touched !== 'all' && !touched.includes(key);
      if (kept) expect(entry, key).toBe(old.get(key));
      else expect(entry, key).not.toBe(old.get(key));
    }
    engine.close(opened.handle);
    engine.close(answer.handle);
  });

  it('a chain of edits and placements on handles ends where the same requests on documents end', () => {
    const { document, directory } = testDocument();
    const opened = engine.openWithView(document);
    let handle = opened.handle;
    let view = withView(null, opened.view);
    let plain = engine.read(document).document;
    const steps: EditAction[] = [
      { action: 'addRoom', name: 'Spor Salonu' },
      { action: 'updatePlanRow', section: 'c1-1', row: { ...row('c1-1', 'p6'), roomId: 'r1' } },
      { action: 'addSection', classId: 'c2', sectionId: '1' },
    ];
    for (const step of steps) {
      const answer = engine.editOpen(handle, step);
      expect(answer.modified).toBe(true);
      view = withView(view, answer.view!);
      handle = answer.handle;
      plain = engine.edit(plain, step);
    }
    const placed = engine.placeRow({ handle }, directory as never, 'c1-2', 1, 3, 'p6');
    expect(placed.applied).toBe(true);
    view = withView(view, placed.view!);
    plain = engine.placeRow(plain, directory as never, 'c1-2', 1, 3, 'p6').document!;
    expect(view).toEqual(plain);
    expect(engine.write(placed.handle!)).toEqual(plain);

    // Locking the placed lesson, then the same lock again: the second changes nothing and keeps the handle.
    const locked = engine.editOpen(placed.handle!, { action: 'lockAll', section: 'c1-2' });
    expect(locked.modified).toBe(true);
    const again = engine.editOpen(locked.handle, { action: 'lockAll', section: 'c1-2' });
    expect(again).toEqual({ ok: true, handle: locked.handle, modified: false });
  });
});
