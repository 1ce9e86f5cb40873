import { describe, expect, it } from 'vitest';
import { findingCounts, stepBadges, type StepFacts } from './step-badges';

const base: StepFacts = {
  workDaysUnconfirmed: false,
  workDays: 5,
  periods: 8,
  planErrors: 0,
  branchesWithoutPlan: 0,
  teachersOverLimit: 0,
  scheduleErrors: 0,
  missingHours: 0,
  placedHours: 0,
  dirty: false,
};

describe('stepBadges', () => {
  it.each([
    ['settings', { workDaysUnconfirmed: true }, 'onay bekliyor'],
    ['settings', {}, 'tamam'],
    ['settings', { periods: 0 }, 'eksik'],
    ['settings', { workDays: 0 }, 'eksik'],
    ['plans', { planErrors: 2, branchesWithoutPlan: 3 }, '2 hata'],
    ['plans', { branchesWithoutPlan: 3 }, '3 şubenin planı eksik'],
    ['plans', {}, 'tamam'],
    ['teachers', { teachersOverLimit: 1 }, '1 öğretmen sınırı aşıyor'],
    ['teachers', {}, null],
    ['program', { scheduleErrors: 4, missingHours: 2, placedHours: 10 }, '4 hata'],
    ['program', { missingHours: 2, placedHours: 10 }, '2 saat yerleşmedi'],
    ['program', { placedHours: 10 }, 'tamam'],
    ['program', {}, null],
    ['save', { dirty: true }, 'kaydedilmedi'],
    ['save', {}, null],
  ] as const)('%s with %o reads %s', (step, facts, text) => {
    expect(stepBadges({ ...base, ...facts })[step]?.text ?? null).toBe(text);
  });
});

describe('findingCounts', () => {
  it.each([
    [[], 'Sorun yok'],
    [[{ severity: 'error' }, { severity: 'error' }], '2 hata'],
    [[{ severity: 'warning' }], '1 uyarı'],
    [[{ severity: 'error' }, { severity: 'warning' }, { severity: 'warning' }], '1 hata, 2 uyarı'],
  ])('%o reads %s', (findings, text) => {
    expect(findingCounts(findings)).toBe(text);
  });
});
