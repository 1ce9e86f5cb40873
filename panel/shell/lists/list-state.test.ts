import { describe, expect, it } from 'vitest';
import { applyDraft, patchState, type ListConfig, type ListState } from './list-state';

type Params = {
  page: number;
  limit: number;
  sortBy: string;
  search: string;
  classes: number[];
  from: Date | null;
};
const defaults: Params = { page: 1, limit: 10, sortBy: '', search: '', classes: [], from: null };
const manual: ListConfig = {
  mode: 'manual',
  autoKeys: new Set(['page', 'limit', 'sortBy']),
  debounceKeys: new Set(['search']),
};
const auto: ListConfig = { ...manual, mode: 'auto', autoKeys: new Set() };
const onPage4: ListState<Params> = {
  draft: { ...defaults, page: 4, classes: [3] },
  applied: { ...defaults, page: 4, classes: [3] },
};

describe('patchState', () => {
  it.each([
    ['page alone is copied into the applied values', manual, { page: 5 }, { page: 5, classes: [3] }, 'none'],
    [
      'limit applies the draft on page 1',
      manual,
      { limit: 50 },
      { page: 1, limit: 50, classes: [3] },
      'cancel',
    ],
    ['a manual filter waits for Filtrele', manual, { classes: [1] }, { page: 4, classes: [3] }, 'none'],
    ['a debounced key restarts the timer', manual, { search: 'abc' }, { page: 4, search: '' }, 'restart'],
    ['auto mode applies a filter at once', auto, { classes: [1] }, { page: 1, classes: [1] }, 'cancel'],
    ['auto mode still debounces search', auto, { search: 'a' }, { search: '' }, 'restart'],
  ] as const)('%s', (_name, config, changes, expectedApplied, debounce) => {
    const result = patchState(onPage4, changes as Partial<Params>, config);
    expect(result.debounce).toBe(debounce);
    expect(result.state.applied).toMatchObject(expectedApplied);
    expect(result.state.draft).toMatchObject(changes);
  });

  it('ignores values that are deeply equal: lists, dates', () => {
    const state: ListState<Params> = {
      draft: { ...defaults, classes: [1, 2], from: new Date('2024-01-01T00:00:00Z') },
      applied: defaults,
    };
    const same = patchState(state, { classes: [1, 2], from: new Date('2024-01-01T00:00:00Z') }, auto);
    expect(same.state).toBe(state);
    expect(same.debounce).toBe('none');
  });

  it('only drafts while nothing is applied yet', () => {
    const state: ListState<Params> = { draft: defaults, applied: null };
    const next = patchState(state, { limit: 20 }, manual);
    expect(next.state.applied).toBeNull();
    expect(next.state.draft.limit).toBe(20);
  });
});

describe('applyDraft', () => {
  it('keeps the applied object when the values are equal, so nothing refetches', () => {
    const state: ListState<Params> = { draft: { ...defaults }, applied: { ...defaults } };
    expect(applyDraft(state).applied).toBe(state.applied);
  });

  it('returns to page 1 and applies the draft', () => {
    const next = applyDraft({ draft: { ...onPage4.draft, classes: [7] }, applied: onPage4.applied });
    expect(next.applied).toEqual({ ...defaults, page: 1, classes: [7] });
  });
});
