import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import { datAnswerKey, datLessonBlocks, levenshtein, type DatParseResult } from './dat-lessons';

interface LessonCase {
  name: string;
  rows: Record<string, unknown>[];
  fmt: { values?: unknown }[];
  blocks: unknown[];
  answerKey: unknown[];
}
const shared = JSON.parse(
  readFileSync(join(__dirname, '../../../../omr/tests/vectors/lesson-blocks.json'), 'utf8'),
) as { cases: LessonCase[] };

describe('shared DAT lesson vectors (the OMR service runs the same file)', () => {
  it.each(shared.cases.map((c) => [c.name, c] as const))('%s', (_name, c) => {
    const parsed: DatParseResult = { datResult: c.rows, fmtResult: { fmt: c.fmt } };
    // The collation is pinned: without Turkish tailoring, as the service compares.
    expect(datLessonBlocks(parsed, 'en')).toEqual(c.blocks);
    expect(datAnswerKey(parsed, 'en')).toEqual(c.answerKey);
  });
});

describe('lesson names compared by base letters', () => {
  it.each([
    ['en', 'Turkce', 'Türkçe', 0],
    ['tr', 'Turkce', 'Türkçe', 2],
    ['en', 'TÜRKÇE', 'türkçe', 0],
  ])('in %s, %s to %s is %i', (locale, a, b, distance) => {
    const collator = new Intl.Collator(locale, { sensitivity: 'base' });
    expect(levenshtein(a, b, (x, y) => collator.compare(x, y) === 0)).toBe(distance);
  });
});
