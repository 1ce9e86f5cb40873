// @vitest-environment node
import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { describe, expect, it } from 'vitest';
import { createEngineCall } from './engine-caller';
import { startGeneration, type WorkerLike } from './generator-client';
import type { FromWorker, ToWorker } from './protocol';
import { testDocument } from './test-document';
import type { GenerateProgress } from './types';
import { serveGeneration, type WorkerScope } from './worker-host';

const wasm = readFileSync(fileURLToPath(new URL('../../../generated/engine.wasm', import.meta.url)));

// A worker in this thread: the real worker host and engine behind message
// queues that deliver on later turns of the event loop, as a worker would.
function inThreadWorker(): WorkerLike & { terminated: boolean } {
  const scope: WorkerScope = { postMessage: () => {}, onmessage: null };
  const worker = {
    terminated: false,
    onmessage: null as WorkerLike['onmessage'],
    onerror: null as WorkerLike['onerror'],
    postMessage(message: ToWorker) {
      setTimeout(() => scope.onmessage?.({ data: message } as MessageEvent<ToWorker>), 0);
    },
    terminate() {
      worker.terminated = true;
    },
  };
  scope.postMessage = (message: FromWorker) => {
    if (!worker.terminated)
      setTimeout(() => worker.onmessage?.({ data: message } as MessageEvent<FromWorker>), 0);
  };
  serveGeneration(scope, () => createEngineCall(wasm));
  return worker;
}

describe('startGeneration', () => {
  it('hands progress over and resolves with the result', async () => {
    const worker = inThreadWorker();
    const seen: GenerateProgress[] = [];
    const handle = startGeneration(
      { ...testDocument(), options: { seed: 2 } },
      { createWorker: () => worker, onProgress: (p) => seen.push(p) },
    );
    const result = await handle.result;
    expect(result.stats.complete).toBe(true);
    expect(result.stats.cancelled).toBe(false);
    expect(seen.length).toBeGreaterThan(2);
    expect(seen.map((p) => p.phase)).toContain('improve');
    expect(worker.terminated).toBe(true);
  });

  it('stops on request keeping what was placed', async () => {
    const worker = inThreadWorker();
    const handle: ReturnType<typeof startGeneration> = startGeneration(
      { ...testDocument(), options: { seed: 2, maxImproveSteps: 1_000_000 } },
      {
        createWorker: () => worker,
        onProgress: (p) => {
          if (p.phase === 'improve') handle.stop();
        },
      },
    );
    const result = await handle.result;
    expect(result.stats.cancelled).toBe(true);
    expect(result.stats.placedHours).toBe(result.stats.totalHours);
    expect(result.stats.improveSteps).toBeLessThan(1_000_000);
  });

  it('rejects with the engine message, and on dispose', async () => {
    const failing = startGeneration(
      { ...testDocument(), options: { sections: ['c9-9'] } },
      { createWorker: inThreadWorker },
    );
    await expect(failing.result).rejects.toThrow('Şube bulunamadı: c9-9');
    const worker = inThreadWorker();
    const left = startGeneration({ ...testDocument() }, { createWorker: () => worker });
    left.dispose();
    await expect(left.result).rejects.toThrow('Program oluşturma durduruldu.');
    expect(worker.terminated).toBe(true);
  });
});
