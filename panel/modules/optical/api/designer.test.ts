import { describe, expect, it } from 'vitest';
import {
  blockRect,
  canSave,
  changeCount,
  changeKind,
  designOf,
  dragRect,
  pickBlock,
  screenToPage,
  summary,
  type Block,
} from './designer';

const block = (over: Partial<Block> = {}): Block => ({
  key: 'b1',
  kind: 'question',
  label: 'Türkçe',
  origin: [100, 200],
  bubblesGap: 36,
  labelsGap: 30,
  fieldCount: 20,
  bubbleCount: 4,
  direction: 'horizontal',
  ...over,
});

describe('designer geometry', () => {
  it('covers the bubbles of a block in either direction', () => {
    expect(blockRect(block(), [24, 24])).toEqual({ x: 100, y: 200, w: 36 * 3 + 24, h: 30 * 19 + 24 });
    const identity = block({
      direction: 'vertical',
      fieldCount: 11,
      bubbleCount: 10,
      labelsGap: 32,
      bubblesGap: 32,
    });
    expect(blockRect(identity, [24, 20])).toEqual({ x: 100, y: 200, w: 32 * 10 + 24, h: 32 * 9 + 20 });
  });

  it.each([
    [{ x: 60, y: 30 }, [100, 40]],
    [{ x: -5, y: 500 }, [0, 200]],
  ])('maps the pointer %j into the page, clamped', (pointer, expected) => {
    expect(screenToPage(pointer, { left: 10, top: 10, width: 100 }, [200, 200])).toEqual(expected);
  });

  it('gives the origin for a box without width', () => {
    expect(screenToPage({ x: 5, y: 5 }, { left: 0, top: 0, width: 0 }, [200, 200])).toEqual([0, 0]);
  });

  it.each([
    [[10, 10], [24, 50], false],
    [[24, 50], [10, 10], false],
    [[10, 10], [25, 25], true],
  ] as const)('a drag from %j to %j is a region: %s', (a, b, region) => {
    expect(dragRect([...a], [...b]).isRegion).toBe(region);
  });

  it('picks the last block holding the point, edges included', () => {
    const first = block({ key: 'first' });
    const second = block({ key: 'second', origin: [150, 250] });
    expect(pickBlock([first, second], [160, 260], [24, 24])?.key).toBe('second');
    expect(pickBlock([first, second], [100, 200], [24, 24])?.key).toBe('first');
    expect(pickBlock([first, second], [99, 200], [24, 24])).toBeUndefined();
  });

  it.each([
    ['10 → 20 questions rescales the gap', { fieldCount: 10, labelsGap: 30 }, 20, 20, 14.2],
    ['1 → 5 keeps the gap', { fieldCount: 1, labelsGap: 30 }, 5, 5, 30],
    ['junk counts as 1', { fieldCount: 10, labelsGap: 30 }, 'abc', 1, 30],
    ['fractions are cut', { fieldCount: 10, labelsGap: 30 }, '19.8', 19, 15],
  ])('%s', (_name, over, typed, count, gap) => {
    const changed = changeCount(block(over), 'fieldCount', typed);
    expect([changed.fieldCount, changed.labelsGap]).toEqual([count, gap]);
  });

  it('turns a block whose new kind reads the other way, swapping counts and gaps', () => {
    const identity = changeKind(block(), 'identity');
    expect(identity).toMatchObject({
      direction: 'vertical',
      fieldCount: 4,
      bubbleCount: 20,
      bubblesGap: 30,
      labelsGap: 36,
    });
    expect(changeKind(identity, 'booklet')).toMatchObject({ direction: 'horizontal', fieldCount: 20 });
    expect(changeKind(block({ direction: 'vertical' }), 'booklet').direction).toBe('vertical');
  });

  it('saves only a named form with named lesson blocks', () => {
    const identity = block({ kind: 'identity', label: '' });
    expect(canSave('Form', [block()], false)).toBe(true);
    expect(canSave('Form', [identity], false)).toBe(false);
    expect(canSave('Form', [block({ label: ' ' })], false)).toBe(false);
    expect(canSave(' ', [block()], false)).toBe(false);
    expect(canSave('Form', [block()], true)).toBe(false);
    expect(summary([block(), identity])).toEqual({ lessons: 1, questions: 20, areas: 2 });
  });

  it('leaves the local key, the confidence and an empty coefficient out of the design', () => {
    const design = designOf(
      { dims: [1240, 1754], bubble: [24, 24] },
      [
        block({ confidence: 0.9, coefficient: ' ' }),
        block({ key: 'b2', label: 'Matematik', coefficient: '1,5' }),
      ],
      { url: '/uploads/1/a.png', path: '1/a.png' },
      { mode: 'markers', markerPath: null, pageCropped: false },
    );
    expect(design.blocks[0]).not.toHaveProperty('key');
    expect(design.blocks[0]).not.toHaveProperty('confidence');
    expect(design.blocks[0]).not.toHaveProperty('coefficient');
    expect(design.blocks[1]).toMatchObject({ coefficient: '1,5' });
    expect(design.alignment).toBe('markers');
  });
});
