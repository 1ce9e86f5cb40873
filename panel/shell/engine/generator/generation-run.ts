// Runs one generation through the engine's entry point in time slices: one
// step first, then batches of steps until the slice's time is used, so that
// whoever drives it (the worker) can report progress and take a stop between
// slices.

import type { EngineCall } from './engine-caller';
import type { GenerateInput, GenerateProgress, GenerateResult } from './types';

export const STEP_BATCH = 2000;
export const SLICE_MS = 16;

export class GenerationError extends Error {
  readonly code: string;

  constructor(code: string, message: string) {
    super(message);
    this.name = 'GenerationError';
    this.code = code;
  }
}

function answered<T>(answer: ReturnType<EngineCall>, key: string): T {
  if (!answer.ok) {
    throw new GenerationError(
      answer.error?.code ?? 'engine',
      answer.error?.message ?? 'Program oluşturulamadı.',
    );
  }
  return answer[key] as T;
}

export class GenerationRun {
  private readonly call: EngineCall;
  private readonly handle: number;
  private latest: GenerateProgress;
  private started = false;
  private closed = false;
  /** The first clock reading: the engine measures its time budget from here. */
  private origin = 0;

  private constructor(call: EngineCall, handle: number, progress: GenerateProgress) {
    this.call = call;
    this.handle = handle;
    this.latest = progress;
  }

  static start(call: EngineCall, input: GenerateInput): GenerationRun {
    const answer = call({
      op: 'generateStart',
      document: input.document,
      directory: input.directory,
      options: input.options ?? {},
      // The engine reads no clock: it follows the time this run reports.
      elapsedMs: 0,
    });
    const handle = answered<number>(answer, 'handle');
    return new GenerationRun(call, handle, answered<GenerateProgress>(answer, 'progress'));
  }

  get progress(): GenerateProgress {
    return this.latest;
  }

  /** Runs until `sliceMs` have passed on `now` or the run is done. */
  slice(now: () => number = () => performance.now(), sliceMs: number = SLICE_MS): GenerateProgress {
    const begin = now();
    if (!this.started) {
      this.started = true;
      this.origin = begin;
      this.latest = this.step(1, begin);
    }
    for (let at = now(); !this.latest.done && at - begin < sliceMs; at = now()) {
      this.latest = this.step(STEP_BATCH, at);
    }
    return this.latest;
  }

  /** Ends the run at its next step; the final fill is skipped. */
  stop(): GenerateProgress {
    this.latest = answered<GenerateProgress>(
      this.call({ op: 'generateStop', handle: this.handle }),
      'progress',
    );
    return this.latest;
  }

  /** Finishes first unless stopped; the run is gone afterwards. */
  result(): GenerateResult {
    const result = answered<GenerateResult>(
      this.call({ op: 'generateResult', handle: this.handle }),
      'result',
    );
    this.closed = true;
    return result;
  }

  discard(): void {
    if (this.closed) return;
    this.closed = true;
    this.call({ op: 'generateDiscard', handle: this.handle });
  }

  private step(steps: number, at: number): GenerateProgress {
    return answered<GenerateProgress>(
      this.call({ op: 'generateStep', handle: this.handle, steps, elapsedMs: at - this.origin }),
      'progress',
    );
  }
}

export type RunOptions = {
  onProgress?: (progress: GenerateProgress) => void;
  /** Asked between slices; true stops the run and returns what was placed. */
  shouldStop?: () => boolean;
  /** Gives the event loop a turn between slices. */
  yieldTurn?: () => Promise<void>;
  now?: () => number;
};

const nextTurn = () => new Promise<void>((resolve) => setTimeout(resolve, 0));

export async function runGeneration(
  call: EngineCall,
  input: GenerateInput,
  options: RunOptions = {},
): Promise<GenerateResult> {
  const run = GenerationRun.start(call, input);
  try {
    options.onProgress?.(run.progress);
    while (!run.progress.done) {
      // Each call runs first: a missing onProgress must not skip it.
      if (options.shouldStop?.()) {
        const stopped = run.stop();
        options.onProgress?.(stopped);
        break;
      }
      const progress = run.slice(options.now);
      options.onProgress?.(progress);
      await (options.yieldTurn ?? nextTurn)();
    }
    return run.result();
  } catch (error) {
    run.discard();
    throw error;
  }
}
