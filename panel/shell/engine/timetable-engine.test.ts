// @vitest-environment node
// The same case files the native tests run, through the WebAssembly module,
// and the native command-line tool's answer set beside the module's.
import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { beforeAll, describe, expect, it } from 'vitest';
import { EngineError, loadTimetableEngine, type TimetableEngine } from './timetable-engine';
import type { Directory, TimetableDocument } from './types';

const root = fileURLToPath(new URL('../../../', import.meta.url));
const casesDir = join(root, 'engine/tests/cases');
const tool =
  process.env.KELVORA_TIMETABLE_TOOL ?? join(process.env.KELVORA_BUILD ?? join(root, 'build'), 'engine/kelvora-timetable');

type Case = { name: string; request: Record<string, unknown>; expect: unknown };
const cases: Case[] = readdirSync(casesDir)
  .filter((name) => name.endsWith('.json'))
  .map((name) => JSON.parse(readFileSync(join(casesDir, name), 'utf8')) as Case);

/** Objects match by the members the expectation lists, arrays element by element. */
function contained(expected: unknown, actual: unknown): unknown {
  if (Array.isArray(expected)) {
    return Array.isArray(actual) && actual.length === expected.length
      ? expected.map((item, i) => contained(item, actual[i]))
      : actual;
  }
  if (expected && typeof expected === 'object') {
    if (!actual || typeof actual !== 'object') return actual;
    const source = actual as Record<string, unknown>;
    return Object.fromEntries(Object.keys(expected).map((key) => [key, contained((expected as Record<string, unknown>)[key], source[key])]));
  }
  return actual;
}

let engine: TimetableEngine;

beforeAll(async () => {
  engine = await loadTimetableEngine(readFileSync(join(root, 'panel/generated/engine.wasm')));
});

describe('engine cases through WebAssembly', () => {
  it.each(cases.map((c) => [c.name, c] as const))('%s', (_name, c) => {
    const answer = engine.call(c.request);
    expect(answer.ok).toBe(true);
    expect(contained(c.expect, answer)).toEqual(c.expect);
  });

  it.runIf(existsSync(tool))('answers check exactly as the native tool does', () => {
    const dir = mkdtempSync(join(tmpdir(), 'kelvora-engine-'));
    try {
      for (const c of cases.filter((item) => item.request.op === 'check')) {
        const documentPath = join(dir, 'document.json');
        const directoryPath = join(dir, 'directory.json');
        writeFileSync(documentPath, JSON.stringify(c.request.document));
        writeFileSync(directoryPath, JSON.stringify(c.request.directory));
        const native = JSON.parse(execFileSync(tool, ['check', documentPath, '--directory', directoryPath], { encoding: 'utf8' }));
        const wasm = engine.check(c.request.document, c.request.directory as Directory);
        expect(wasm).toEqual(native);
      }
    } finally {
      rmSync(dir, { recursive: true, force: true });
    }
  });
});

describe('typed engine functions', () => {
  const directory: Directory = {
    teachers: [{ id: 't1', name: 'Ayşe Yılmaz', active: true }],
    sections: [{ key: '5-A', name: '5. Sınıf / A' }],
  };

  function planned(): TimetableDocument {
    let document = engine.newDocument();
    document = engine.edit(document, { action: 'addSection', classId: '5', sectionId: 'A' });
    return engine.edit(document, {
      action: 'addPlanRow',
      section: '5-A',
      row: { subject: 'Tarih', teacherId: 't1', weeklyHours: 2, maxPerDay: 1 },
    });
  }

  it('places, refuses and paints drop targets over one document', () => {
    const placed = engine.placeRow(planned(), directory, '5-A', 0, 0, 'p1');
    expect(placed.applied).toBe(true);
    expect(placed.changed).toEqual([{ section: '5-A', day: 0, period: 0 }]);
    const again = engine.placeRow(placed.document!, directory, '5-A', 0, 1, 'p1');
    expect(again.applied).toBe(false);
    expect(again.violations[0].message).toBe('Tarih dersi Pazartesi günü en çok 1 saat olabilir.');
    const map = engine.rowFeasibility(placed.document!, directory, '5-A', 'p1');
    expect(map).toHaveLength(56);
    const mondays = map.filter((slot) => slot.day === 0 && slot.drop === 'allowed');
    expect(mondays.map((slot) => slot.period)).toEqual([0]); // only onto itself
    expect(map.find((slot) => slot.day === 0 && slot.period === 3)?.reason).toBe('Tarih dersi Pazartesi günü en çok 1 saat olabilir.');
    expect(engine.planStatus(placed.document!, '5-A')).toMatchObject({ placed: 1, target: 2, missing: 1, complete: false });
    const { handle } = engine.open(placed.document!);
    expect(engine.rowFeasibility({ handle }, directory, '5-A', 'p1')).toEqual(map);
    expect(engine.close(handle)).toBe(true);
  });

  it('reads stored documents for the attendance page', () => {
    const document = engine.placeRow(planned(), directory, '5-A', 2, 1, 'p1').document!;
    expect(engine.stored.weekday(new Date(2026, 11, 23))).toBe(2);
    expect(engine.stored.periodAt(document, 9 * 60 + 25)).toBe(1);
    expect(engine.stored.sectionLessons(document, '5', 'A', 2)).toEqual([
      { period: 1, start: 560, end: 600, subject: 'Tarih', teacherIds: ['t1'], parts: [] },
    ]);
    expect(engine.stored.teacherLessons(document, 't1', 2)[0].sections).toEqual([{ classId: '5', sectionId: 'A' }]);
    expect(engine.stored.workDays(null, [6])).toEqual([0, 1, 2, 3, 4, 6]);
  });

  it('normalises and sorts Turkish text', () => {
    expect(engine.normalForm('  İNGİLİZCE   ve  IŞIK ')).toBe('ingilizce ve ışık');
    expect(engine.sortTurkish(['Ümit', 'Uğur', 'Çağla', 'Can', '10-A', '9-A'])).toEqual(['9-A', '10-A', 'Can', 'Çağla', 'Uğur', 'Ümit']);
  });

  it('reports a refused request as an EngineError', () => {
    expect(() => engine.edit(engine.newDocument(), { action: 'nope' } as never)).toThrow(EngineError);
    expect(engine.call({ op: 'read', document: 'not a timetable' })).toMatchObject({ ok: true, exists: false });
    // Nesting this deep would overflow the module's stack when copied.
    let deep: unknown = [];
    for (let i = 0; i < 1000; i += 1) deep = [deep];
    expect(engine.call({ op: 'read', document: { settings: { deep } } })).toMatchObject({ ok: false, error: { code: 'bad-json' } });
  });
});
