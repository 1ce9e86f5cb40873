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

describe('pdf helpers', () => {
  it('keeps the render under the canvas limit and names the file', () => {
    expect(renderScale(2, 1000, 20000)).toBeCloseTo(1.6);
    expect(renderScale(2, 1000, 800)).toBe(2);
    expect(pdfFileName('rapor')).toBe('rapor.pdf');
    expect(pdfFileName('rapor.PDF')).toBe('rapor.PDF');
  });
});
