import { describe, expect, it } from 'vitest';
import { effortPercent, phaseLabel, resultToast, rootCauseLine, summaryText, unplacedLine, widenedNote } from './generation-texts';
import type { GenerateResult, UnplacedEntry } from './types';

function result(unplacedHours: number[], cancelled = false): GenerateResult {
  const unplaced: UnplacedEntry[] = unplacedHours.map((hours, i) => ({
    section: `c1-${i + 1}`,
    planId: 'p1',
    subject: 'Fizik',
    teacher: 't1',
    hours,
    shared: null,
    kind: 'no-free-slot',
    reason: '',
    causes: [],
  }));
  return {
    grids: {},
    unplaced,
    score: {
      total: 0,
      sectionGaps: 0,
      lateStarts: 0,
      dailyImbalance: 0,
      blockSplits: 0,
      scatter: 0,
      adjacentDays: 0,
      teacherGaps: 0,
      consecutiveOver: 0,
    },
    stats: {
      seed: 1,
      sections: 2,
      totalHours: 60,
      placedHours: 60,
      unplacedHours: 0,
      fixedHours: 0,
      constructSteps: 0,
      repairSteps: 0,
      improveSteps: 0,
      steps: 0,
      complete: unplacedHours.length === 0,
      cancelled,
    },
  };
}

describe('generation texts: summaryText', () => {
  it.each([
    [
      { allBranches: true, branchCount: 4, target: 120, sharedInvolved: false, result: result([]) },
      'Plandaki 120 ders saatinin tamamı yerleşti.',
    ],
    [
      { allBranches: false, branchCount: 2, target: 60, sharedInvolved: true, result: result([2, 1], true) },
      'Oluşturulan 2 şubenin planındaki 60 ders saatinden 3 saat yerleşmedi (57 saat yerleşti). (İyileştirme durduruldu.) Ortak dersler, dersi alan her şube için ayrı sayılır.',
    ],
    [
      { allBranches: true, branchCount: 0, target: 0, sharedInvolved: false, result: result([]) },
      'Henüz ders planı yok.',
    ],
  ])('%#', (facts, text) => {
    expect(summaryText(facts)).toBe(text);
  });
});

describe('generation texts: resultToast', () => {
  it.each([
    [result([]), 'success', 'Program oluşturuldu: bütün dersler yerleşti'],
    [result([], true), 'success', 'Program oluşturuldu (iyileştirme yarıda durduruldu)'],
    [result([2, 3], true), 'warning', '5 ders saati yerleştirilemedi. Nedenleri özetin altında.'],
  ])('%#', (given, kind, text) => {
    expect(resultToast(given)).toEqual({ kind, text });
  });
});

describe('generation texts: labels and lines', () => {
  it('names phases, widened branches and unplaced entries', () => {
    expect(phaseLabel('repair')).toBe('Yerleşmeyen dersler için yer açılıyor…');
    expect(phaseLabel('done')).toBe('Tamamlandı');
    expect(widenedNote([])).toBeNull();
    expect(widenedNote(['9 / B', '9 / C', '10 / A'])).toBe(
      'Ortak dersleri olduğu için 9 / B, 9 / C ve 10 / A de birlikte oluşturulur (ortak ders bütün şubelerine aynı saatte yerleştirilir).',
    );
    const entry = { ...result([2]).unplaced[0], shared: ['c1-1', 'c1-2'] };
    expect(unplacedLine(entry, '9 / A', 'Ayşe Kaya')).toBe('9 / A · Fizik (Ayşe Kaya) · ortak ders — 2 saat');
    expect(unplacedLine({ ...entry, shared: null }, '9 / A', null)).toBe('9 / A · Fizik — 2 saat');
  });
});

describe('root causes and effort', () => {
  it.each([
    [{ message: 'Ayşe Yılmaz: planlanan yük uygun saatleri aşıyor.', overHours: 3 }, 'Ayşe Yılmaz: planlanan yük uygun saatleri aşıyor. (3 saat fazla)'],
    [{ message: 'Spor Salonu dolu.', overHours: 0 }, 'Spor Salonu dolu.'],
    [{ message: 'Spor Salonu dolu.' }, 'Spor Salonu dolu.'],
  ])('names the hours planned too many: %o', (finding, line) => {
    expect(rootCauseLine(finding)).toBe(line);
  });

  it.each([
    [undefined, null],
    [0, 0],
    [0.374, 37],
    [1, 100],
    // The budget may be passed on purpose (repair finishing); the figure stays a share.
    [1.18, 100],
    [Number.NaN, null],
  ])('effort %s is shown as %s', (effort, percent) => {
    expect(effortPercent({ effort })).toBe(percent);
  });
});
