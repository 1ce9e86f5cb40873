import { describe, expect, it } from 'vitest';
import { branchesOfClass } from '../components/pickers';
import { studentOptions } from './student-lookup-query';

describe('student-lookup: studentOptions', () => {
  const records = [
    { id: 1, unique_id: 'OGR1', name_lastname: 'Ali Kaya', period: { name: '2025-2026' } },
    { id: 2, name_lastname: 'Ece Ak' },
  ];

  it.each([
    [{}, [1, 'Ali Kaya'], [2, 'Ece Ak']],
    [{ withPeriod: true }, [1, 'Ali Kaya - (2025-2026)'], [2, 'Ece Ak']],
    [{ byUniqueId: true }, ['OGR1', 'Ali Kaya'], [2, 'Ece Ak']],
  ])('%j', (options, first, second) => {
    const shown = studentOptions(records, options).map((option) => [option.value, option.label]);
    expect(shown).toEqual([first, second]);
  });
});

describe('pickers: branchesOfClass', () => {
  const rows = [
    { id: 10, name: '5-A', classes_id: 5 },
    { id: 11, name: '5-B', classes_id: '5' },
    { id: 20, name: '6-A', classes_id: 6 },
  ];

  it('lists only the chosen class branches, none before a class is chosen', () => {
    expect(branchesOfClass(rows, 5).map((row) => row.id)).toEqual([10, 11]);
    expect(branchesOfClass(rows, 6).map((row) => row.id)).toEqual([20]);
    expect(branchesOfClass(rows, '')).toEqual([]);
    expect(branchesOfClass(rows, undefined)).toEqual([]);
  });
});
