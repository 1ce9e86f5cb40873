// Messages between the page and the generator's worker.

import type { GenerateInput, GenerateProgress, GenerateResult } from './types';

export type ToWorker =
  { type: 'start'; input: GenerateInput; wasm?: WebAssembly.Module | string } | { type: 'stop' };

export type FromWorker =
  | { type: 'progress'; progress: GenerateProgress }
  | { type: 'result'; result: GenerateResult }
  | { type: 'error'; code: string; message: string };
