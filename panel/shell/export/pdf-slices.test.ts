import { describe, expect, it } from 'vitest';
import { pdfFileName, pdfSlices, renderScale } from './pdf-slices';

describe('pdfSlices', () => {
  it.each([
    ['one page when it fits', 800, 1000, [], [[0, 800]]],
    [
      'plain cuts without keep-together rows',
      2500,
      1000,
      [],
      [
        [0, 1000],
        [1000, 1000],
        [2000, 500],
      ],
    ],
    [
      'moves a cut up to the lowest row bottom in the lower half',
      2000,
      1000,
      [300, 700, 950, 1200],
      [
        [0, 950],
        [950, 1000],
        [1950, 50],
      ],
    ],
    [
      'ignores row bottoms in the upper half',
      1500,
      1000,
      [400],
      [
        [0, 1000],
        [1000, 500],
      ],
    ],
  ])('%s', (_name, total, page, bottoms, expected) => {
    expect(pdfSlices(total, page, bottoms).map((s) => [s.top, s.height])).toEqual(expected);
  });
});

describe('pdfSlices with blocks kept on one page', () => {
  it.each([
    [
      'a block crossing the cut starts the next page',
      2000,
      1000,
      [],
      [{ top: 700, bottom: 1200 }],
      [
        [0, 700],
        [700, 1000],
        [1700, 300],
      ],
    ],
    [
      'of two blocks crossing the cut, the outer one moves',
      2000,
      1000,
      [],
      [
        { top: 600, bottom: 1300 },
        { top: 900, bottom: 1100 },
      ],
      [
        [0, 600],
        [600, 1000],
        [1600, 400],
      ],
    ],
    [
      'a block taller than a page is cut where it must be',
      2500,
      1000,
      [],
      [{ top: 200, bottom: 1500 }],
      [
        [0, 1000],
        [1000, 1000],
        [2000, 500],
      ],
    ],
    [
      'a block starting the slice does not stop it',
      1800,
      1000,
      [],
      [{ top: 0, bottom: 1100 }],
      [
        [0, 1000],
        [1000, 800],
      ],
    ],
    [
      'rows inside a block do not cut it',
      2000,
      1000,
      [800, 950],
      [{ top: 700, bottom: 1100 }],
      [
        [0, 700],
        [700, 1000],
        [1700, 300],
      ],
    ],
    [
      'blocks ending before the cut leave the row rule',
      2000,
      1000,
      [950],
      [{ top: 100, bottom: 400 }],
      [
        [0, 950],
        [950, 1000],
        [1950, 50],
      ],
    ],
  ])('%s', (_name, total, page, bottoms, blocks, expected) => {
    expect(pdfSlices(total, page, bottoms, blocks).map((s) => [s.top, s.height])).toEqual(expected);
  });
});

describe('pdf helpers', () => {
  it('keeps the render under the canvas limit and names the file', () => {
    expect(renderScale(2, 1000, 20000)).toBeCloseTo(1.6);
    expect(renderScale(2, 1000, 800)).toBe(2);
    expect(pdfFileName('rapor')).toBe('rapor.pdf');
    expect(pdfFileName('rapor.PDF')).toBe('rapor.PDF');
  });
});
