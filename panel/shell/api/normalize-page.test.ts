import { describe, expect, it } from 'vitest';
import { normalizePage } from './normalize-page';

describe('normalizePage', () => {
  it.each([
    ['a bare list', ['a', 'b', 'c'], { page: 1, limit: 3, totalResults: 3, totalPages: 1 }],
    [
      'empty results with numeric text',
      { results: [], totalResults: '0', limit: '10' },
      { page: 1, limit: 10, totalResults: 0, totalPages: 0 },
    ],
    [
      'a full envelope',
      { results: [1], page: '2', limit: 10, totalResults: 11, totalPages: 2 },
      { page: 2, limit: 10, totalResults: 11, totalPages: 2 },
    ],
    [
      'missing totalPages',
      { results: [1, 2], limit: 2, totalResults: 5 },
      { page: 1, limit: 2, totalResults: 5, totalPages: 3 },
    ],
    ['limit zero with results', { results: [], limit: 0, totalResults: 4 }, { totalPages: 1 }],
    [
      'results that are not a list',
      { results: 'x', totalResults: 'abc' },
      { limit: 0, totalResults: 0, totalPages: 0 },
    ],
    ['no body', null, { page: 1, limit: 0, totalResults: 0, totalPages: 0 }],
  ])('%s', (_name, body, expected) => {
    expect(normalizePage(body)).toMatchObject(expected);
  });

  it('keeps the items', () => {
    expect(normalizePage({ results: [{ id: 1 }] }).results).toEqual([{ id: 1 }]);
  });
});
