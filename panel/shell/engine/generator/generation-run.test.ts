// @vitest-environment node
import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { beforeAll, describe, expect, it } from 'vitest';
import { createEngineCall, type EngineCall } from './engine-caller';
import { GenerationError, GenerationRun, runGeneration, STEP_BATCH } from './generation-run';
import { testDocument } from './test-document';
import { progressPercent, type GenerateProgress } from './types';

const panel = fileURLToPath(new URL('../../../', import.meta.url));
const wasmPath = join(panel, 'generated/engine.wasm');
const tool =
  process.env.KELVORA_TIMETABLE_TOOL ??
  join(process.env.KELVORA_BUILD ?? join(panel, '../build'), 'engine/kelvora-timetable');

let call: EngineCall;

beforeAll(async () => {
  call = await createEngineCall(readFileSync(wasmPath));
});

const input = (options: Record<string, unknown> = {}) => ({
  ...testDocument(),
  options: { seed: 4, ...options },
});

describe('GenerationRun.slice', () => {
  it('runs one step first, then batches until the slice time is used', () => {
    const asked: number[] = [];
    const counting: EngineCall = (request) => {
      if (request.op === 'generateStep') asked.push(request.steps as number);
      return call(request);
    };
    const run = GenerationRun.start(counting, input());
    // A clock that advances 5 ms per reading: the slice takes three batches.
    let clock = 0;
    const now = () => (clock += 5);
    run.slice(now, 16);
    expect(asked).toEqual([1, STEP_BATCH, STEP_BATCH, STEP_BATCH]);
    run.slice(now, 16);
    expect(asked.slice(4)).toEqual([STEP_BATCH, STEP_BATCH, STEP_BATCH]);
    run.discard();
  });
});

describe('time budget', () => {
  it('follows the clock the run reports, not the steps', async () => {
    // Clocks that advance a fixed amount per reading: the faster one uses the
    // 300 ms budget up in fewer steps. Annealing takes 70% of the budget; the
    // run may end from there once it stops improving.
    const timed = async (perReading: number) => {
      let clock = 0;
      const efforts: number[] = [];
      const result = await runGeneration(call, input({ timeBudgetMs: 300 }), {
        onProgress: (p) => (p.effort === undefined ? undefined : efforts.push(p.effort)),
        yieldTurn: async () => {},
        now: () => (clock += perReading),
      });
      return { result, clock, efforts };
    };
    const slow = await timed(1);
    const fast = await timed(10);
    for (const run of [slow, fast]) {
      expect(run.result.stats.complete).toBe(true);
      expect(run.clock).toBeGreaterThanOrEqual(0.7 * 300);
      expect(run.clock).toBeLessThan(600);
      expect(run.efforts.at(-1)).toBe(1);
      for (let i = 1; i < run.efforts.length; i += 1) {
        expect(run.efforts[i]).toBeGreaterThanOrEqual(run.efforts[i - 1]);
      }
    }
    expect(fast.result.stats.improveSteps).toBeLessThan(slow.result.stats.improveSteps);
  });

  it('leaves step-bounded runs without a budget', () => {
    const run = GenerationRun.start(call, input({ maxImproveSteps: 500 }));
    expect(run.slice(() => 0).effort).toBeUndefined();
    run.discard();
  });
});

describe('runGeneration', () => {
  it('reports progress until done and returns the whole timetable', async () => {
    const seen: GenerateProgress[] = [];
    const result = await runGeneration(call, input(), {
      onProgress: (p) => seen.push(p),
      yieldTurn: async () => {},
    });
    expect(seen[0].phase).toBe('construct');
    expect(seen.at(-1)?.done).toBe(true);
    for (let i = 1; i < seen.length; i += 1) expect(seen[i].steps).toBeGreaterThanOrEqual(seen[i - 1].steps);
    expect(result.stats.complete).toBe(true);
    expect(progressPercent(seen.at(-1)!)).toBe(100);
    expect(Object.keys(result.grids).sort()).toEqual(['c1-1', 'c1-2', 'c1-3', 'c1-4']);
    expect(result.grids['c1-1']).toHaveLength(7);
    // The shared lesson stands at the same slots in both of its branches.
    const shared = (key: string) =>
      result.grids[key].flatMap((row, day) =>
        row.flatMap((place, period) => (place.subject === 'Beden Eğitimi' ? [`${day}/${period}`] : [])),
      );
    expect(shared('c1-1')).toHaveLength(2);
    expect(shared('c1-2')).toEqual(shared('c1-1'));
  });

  it('stops during improvement keeping every placed hour', async () => {
    let improving = false;
    const result = await runGeneration(call, input(), {
      onProgress: (p) => (improving ||= p.phase === 'improve'),
      shouldStop: () => improving,
      yieldTurn: async () => {},
    });
    expect(result.stats.cancelled).toBe(true);
    expect(result.stats.complete).toBe(true);
    expect(result.stats.improveSteps).toBeGreaterThan(0);
    expect(result.stats.improveSteps).toBeLessThan(60000);
  });

  it('rejects with the engine message and frees the run', async () => {
    await expect(runGeneration(call, input({ sections: ['c9-9'] }))).rejects.toThrow(
      new GenerationError('unknown-section', 'Şube bulunamadı: c9-9'),
    );
    const stale = call({ op: 'generateStep', handle: 1, steps: 1 });
    expect(stale.ok).toBe(false);
  });
});

describe('native and WebAssembly builds', () => {
  it.skipIf(!existsSync(tool))('give the same result for the same seed', async () => {
    const { document, directory } = testDocument();
    const folder = mkdtempSync(join(tmpdir(), 'kelvora-generate-'));
    try {
      writeFileSync(join(folder, 'document.json'), JSON.stringify(document));
      writeFileSync(join(folder, 'directory.json'), JSON.stringify(directory));
      for (const seed of [1, 4294967295]) {
        const native = JSON.parse(
          execFileSync(
            tool,
            [
              'generate',
              join(folder, 'document.json'),
              '--directory',
              join(folder, 'directory.json'),
              '--seed',
              String(seed),
              '--max-improve-steps',
              '30000',
            ],
            { encoding: 'utf8' },
          ),
        );
        const wasm = await runGeneration(
          call,
          { document, directory, options: { seed, maxImproveSteps: 30000 } },
          { yieldTurn: async () => {} },
        );
        expect(wasm).toEqual(native);
        expect(wasm.stats.seed).toBe(seed);
      }
    } finally {
      rmSync(folder, { recursive: true, force: true });
    }
  });
});
