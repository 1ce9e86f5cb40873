// The generator's Web Worker: the search runs here, in slices, so the page
// never freezes; progress goes out after every slice and a stop comes in
// between them.

import { createEngineCall, type EngineCall } from './engine-caller';
import { serveGeneration, type WorkerScope } from './worker-host';

const defaultWasm = new URL('../../../generated/engine.wasm', import.meta.url).href;

let engine: Promise<EngineCall> | null = null;

function loadEngine(wasm: WebAssembly.Module | string | undefined): Promise<EngineCall> {
  if (!engine) {
    engine =
      wasm instanceof WebAssembly.Module
        ? createEngineCall(wasm)
        : fetch(wasm ?? defaultWasm)
            .then((response) => response.arrayBuffer())
            .then((bytes) => createEngineCall(bytes));
  }
  return engine;
}

serveGeneration(self as unknown as WorkerScope, loadEngine);
