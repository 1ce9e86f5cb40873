// The texts of the generation panel, as pure functions of what the run
// reported, so that the builder only composes them.

import type { Finding } from '../types';
import type { GeneratePhase, GenerateProgress, GenerateResult, UnplacedEntry } from './types';

const PHASE_LABELS: Record<GeneratePhase, string> = {
  construct: 'Dersler yerleştiriliyor…',
  repair: 'Yerleşmeyen dersler için yer açılıyor…',
  improve: 'Program iyileştiriliyor (boş saatler, dağılım)…',
  // The final fill places what is left, as construction does.
  finish: 'Dersler yerleştiriliyor…',
  done: 'Tamamlandı',
};

export function phaseLabel(phase: GeneratePhase): string {
  return PHASE_LABELS[phase];
}

/** "a", "a ve b", "a, b ve c". */
export function joinNames(names: readonly string[]): string {
  if (names.length <= 1) return names.join('');
  return `${names.slice(0, -1).join(', ')} ve ${names[names.length - 1]}`;
}

/** The note under "Şubeler" naming the branches added through shared lessons. */
export function widenedNote(addedNames: readonly string[]): string | null {
  if (addedNames.length === 0) return null;
  return `Ortak dersleri olduğu için ${joinNames(addedNames)} de birlikte oluşturulur (ortak ders bütün şubelerine aynı saatte yerleştirilir).`;
}

export type SummaryFacts = {
  /** Every branch was generated. */
  allBranches: boolean;
  branchCount: number;
  /** Planned hours of the generated branches, a shared lesson counted in each of its branches. */
  target: number;
  /** A generated branch has a shared lesson in its plan. */
  sharedInvolved: boolean;
  result: GenerateResult;
};

function missingHours(result: GenerateResult): number {
  return result.unplaced.reduce((sum, entry) => sum + entry.hours, 0);
}

export function summaryText({
  allBranches,
  branchCount,
  target,
  sharedInvolved,
  result,
}: SummaryFacts): string {
  if (target <= 0) return 'Henüz ders planı yok.';
  const missing = missingHours(result);
  let text = allBranches ? 'Plandaki' : `Oluşturulan ${branchCount} şubenin planındaki`;
  text +=
    missing === 0
      ? ` ${target} ders saatinin tamamı yerleşti.`
      : ` ${target} ders saatinden ${missing} saat yerleşmedi (${target - missing} saat yerleşti).`;
  if (result.stats.cancelled) text += ' (İyileştirme durduruldu.)';
  if (sharedInvolved) text += ' Ortak dersler, dersi alan her şube için ayrı sayılır.';
  return text;
}

export type Toast = { kind: 'success' | 'warning'; text: string };

export function resultToast(result: GenerateResult): Toast {
  const missing = missingHours(result);
  if (missing > 0)
    return { kind: 'warning', text: `${missing} ders saati yerleştirilemedi. Nedenleri özetin altında.` };
  if (result.stats.cancelled)
    return { kind: 'success', text: 'Program oluşturuldu (iyileştirme yarıda durduruldu)' };
  return { kind: 'success', text: 'Program oluşturuldu: bütün dersler yerleşti' };
}

/** Branch · subject (teacher) · ortak ders — N saat. */
export function unplacedLine(entry: UnplacedEntry, branchName: string, teacherName: string | null): string {
  let line = `${branchName} · ${entry.subject}`;
  if (teacherName) line += ` (${teacherName})`;
  if (entry.shared) line += ' · ortak ders';
  return `${line} — ${entry.hours} saat`;
}

/** A root cause of unplaced hours: the plan check's finding, with the hours planned beyond the slots. */
export function rootCauseLine(finding: Pick<Finding, 'message' | 'overHours'>): string {
  return finding.overHours && finding.overHours > 0
    ? `${finding.message} (${finding.overHours} saat fazla)`
    : finding.message;
}

/** Under a time budget, the share of it used as a whole percent (0 to 100); null for a run bounded by steps. */
export function effortPercent(progress: Pick<GenerateProgress, 'effort'>): number | null {
  if (progress.effort === undefined || !Number.isFinite(progress.effort)) return null;
  return Math.max(0, Math.min(100, Math.round(progress.effort * 100)));
}
