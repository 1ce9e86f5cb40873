// The page's side of generation: starts the worker with the model, the
// directory and the options, hands progress to the caller, stops on request
// and resolves with the result (or rejects with the engine's Turkish text).

import { GenerationError } from './generation-run';
import type { FromWorker, ToWorker } from './protocol';
import type { GenerateInput, GenerateProgress, GenerateResult } from './types';

export type WorkerLike = {
  postMessage(message: ToWorker): void;
  terminate(): void;
  onmessage: ((event: MessageEvent<FromWorker>) => void) | null;
  onerror: ((event: ErrorEvent) => void) | null;
};

export type GenerationHandle = {
  result: Promise<GenerateResult>;
  /** The search ends at its next step and the result keeps what was placed. */
  stop(): void;
  /** Ends the worker at once, for a page that is left; the result rejects. */
  dispose(): void;
};

export type StartOptions = {
  onProgress?: (progress: GenerateProgress) => void;
  createWorker?: () => WorkerLike;
  /** The engine module or its address; the worker loads its own copy otherwise. */
  wasm?: WebAssembly.Module | string;
};

const WORKER_FAILED = 'Program oluşturma beklenmedik biçimde durdu.';

function defaultWorker(): WorkerLike {
  return new Worker(new URL('./generator-worker.ts', import.meta.url), {
    type: 'module',
    name: 'kelvora-generator',
  }) as unknown as WorkerLike;
}

export function startGeneration(input: GenerateInput, options: StartOptions = {}): GenerationHandle {
  const worker = (options.createWorker ?? defaultWorker)();
  let settled = false;
  let fail: (error: Error) => void = () => {};
  const result = new Promise<GenerateResult>((resolve, reject) => {
    fail = (error) => {
      if (settled) return;
      settled = true;
      worker.terminate();
      reject(error);
    };
    worker.onmessage = (event) => {
      const message = event.data;
      if (message.type === 'progress') {
        options.onProgress?.(message.progress);
      } else if (message.type === 'result') {
        settled = true;
        worker.terminate();
        resolve(message.result);
      } else {
        fail(new GenerationError(message.code, message.message));
      }
    };
    worker.onerror = () => fail(new GenerationError('worker', WORKER_FAILED));
  });
  worker.postMessage({ type: 'start', input, wasm: options.wasm });
  return {
    result,
    stop: () => {
      if (!settled) worker.postMessage({ type: 'stop' });
    },
    dispose: () => fail(new GenerationError('disposed', 'Program oluşturma durduruldu.')),
  };
}
