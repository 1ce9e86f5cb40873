// The worker's side of the protocol, apart from the worker global so that it
// can be driven in tests: a start runs the generation in slices with a turn
// of the event loop between them, where a stop message is taken.

import type { EngineCall } from './engine-caller';
import { GenerationError, runGeneration } from './generation-run';
import type { FromWorker, ToWorker } from './protocol';

export type WorkerScope = {
  postMessage(message: FromWorker): void;
  onmessage: ((event: MessageEvent<ToWorker>) => void) | null;
};

export function serveGeneration(
  scope: WorkerScope,
  loadEngine: (wasm: WebAssembly.Module | string | undefined) => Promise<EngineCall>,
): void {
  let stopRequested = false;
  scope.onmessage = async (event) => {
    const message = event.data;
    if (message.type === 'stop') {
      stopRequested = true;
      return;
    }
    stopRequested = false;
    try {
      const call = await loadEngine(message.wasm);
      const result = await runGeneration(call, message.input, {
        onProgress: (progress) => scope.postMessage({ type: 'progress', progress }),
        shouldStop: () => stopRequested,
      });
      scope.postMessage({ type: 'result', result });
    } catch (error) {
      scope.postMessage({
        type: 'error',
        code: error instanceof GenerationError ? error.code : 'worker',
        message: error instanceof Error ? error.message : String(error),
      });
    }
  };
}
