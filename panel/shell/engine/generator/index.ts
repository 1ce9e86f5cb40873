export { startGeneration } from './generator-client';
export type { GenerationHandle, StartOptions, WorkerLike } from './generator-client';
export { GenerationError, GenerationRun, runGeneration, SLICE_MS, STEP_BATCH } from './generation-run';
export { createEngineCall } from './engine-caller';
export type { EngineCall } from './engine-caller';
export * from './types';
export {
  effortPercent,
  joinNames,
  phaseLabel,
  resultToast,
  rootCauseLine,
  summaryText,
  unplacedLine,
  widenedNote,
} from './generation-texts';
export type { SummaryFacts, Toast } from './generation-texts';
