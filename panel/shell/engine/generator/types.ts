// What the timetable generator takes and gives, as the engine's JSON entry
// point speaks it.

import type { Finding } from '../types';

export type GenerateMode = 'fill' | 'rebuild';

export type CostWeights = {
  sectionGap?: number;
  lateStart?: number;
  dailyBalance?: number;
  blockSplit?: number;
  scatter?: number;
  adjacentDays?: number;
  teacherGap?: number;
  consecutive?: number;
};

export type GenerateOptions = {
  seed?: number;
  mode?: GenerateMode;
  /** Branch keys; absent or empty means every branch. */
  sections?: string[];
  weights?: CostWeights;
  maxRepairSteps?: number;
  repairStagnation?: number;
  maxImproveSteps?: number;
  improveStagnation?: number;
  temperature?: number;
  /** Wall time for the run; without it and without step limits the engine takes its default. */
  timeBudgetMs?: number;
};

export type GenerateInput = {
  /** The stored timetable document. */
  document: unknown;
  /** `teachers`: `id`, `name`, `active`; `sections`: `key`, `name`. */
  directory: unknown;
  options?: GenerateOptions;
};

export type GeneratePhase = 'construct' | 'repair' | 'improve' | 'finish' | 'done';

export type GenerateProgress = {
  phase: GeneratePhase;
  steps: number;
  placedHours: number;
  totalHours: number;
  score: number;
  done: boolean;
  /** Under a time budget: the share of it used, 0 to 1. */
  effort?: number;
};

export type GridPlace = {
  subject: string;
  teacher: string;
  groups?: { subject: string; teacher: string }[];
};

export type UnplacedCause = {
  code: string;
  slots: number;
  days: number[];
  teachers?: string[];
  rooms?: string[];
  sections?: string[];
  limit?: number;
};

export type UnplacedEntry = {
  section: string;
  planId: string;
  subject: string;
  teacher: string | null;
  hours: number;
  /** Every branch of a shared lesson, or null. */
  shared: string[] | null;
  kind: string;
  reason: string;
  causes: UnplacedCause[];
};

export type ScoreBreakdown = {
  total: number;
  sectionGaps: number;
  lateStarts: number;
  dailyImbalance: number;
  blockSplits: number;
  scatter: number;
  adjacentDays: number;
  teacherGaps: number;
  consecutiveOver: number;
};

export type GenerateStats = {
  seed: number;
  sections: number;
  totalHours: number;
  placedHours: number;
  unplacedHours: number;
  fixedHours: number;
  constructSteps: number;
  repairSteps: number;
  improveSteps: number;
  steps: number;
  complete: boolean;
  cancelled: boolean;
};

export type GenerateResult = {
  /** Seven rows per generated branch key. */
  grids: Record<string, GridPlace[][]>;
  /** Teachers, rooms and branches planned over their slots, as the plan check finds them. */
  rootCauses?: Finding[];
  unplaced: UnplacedEntry[];
  score: ScoreBreakdown;
  stats: GenerateStats;
};

/** round(placed / total × 100), 100 when there is nothing to place. */
export function progressPercent(progress: Pick<GenerateProgress, 'placedHours' | 'totalHours'>): number {
  if (progress.totalHours <= 0) return 100;
  return Math.round((progress.placedHours / progress.totalHours) * 100);
}
