import { describe, expect, it } from 'vitest';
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
