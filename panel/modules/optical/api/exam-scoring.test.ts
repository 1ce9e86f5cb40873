import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import {
  lessonsScore,
  nameSimilarity,
  normalizeBooklet,
  rawReadName,
  readName,
  scoreSheet,
  suggestions,
  wrongAnswerFactor,
  type ResultRecord,
  type SheetScore,
} from './exam-scoring';

const key = (booklet: string, answers: Record<string, string>) =>
  Object.entries(answers).map(([question, letter]) => ({
    booklet,
    answer_key_and_achievements: { [question]: letter, gains: 0 },
  }));

// Two lessons; booklet B's key is booklet A's shifted, so the marks below fit A better.
const sheet = (result: Record<string, string>, extra: Partial<ResultRecord> = {}): ResultRecord => ({
  result,
  correct_delete_count: '4',
  answer_key: [
    ...key('A', { turkce1: 'A', turkce2: 'B', turkce3: 'C', matematik1: 'D', matematik2: 'A' }),
    ...key('B', { turkce1: 'B', turkce2: 'C', turkce3: 'D', matematik1: 'A', matematik2: 'B' }),
  ],
  omr_forms: {
    exam_type: 'lgs',
    template_json: {
      fieldBlocks: {
        turkce_block1: { type: 'question_area', fieldLabels: ['turkce1..3'] },
        name_block: { type: 'name_area', fieldLabels: ['adisoyadi1..20'] },
        matematik_block2: { type: 'question_area', fieldLabels: ['matematik1..2'], coefficient: 2 },
      },
    },
  },
  ...extra,
});

const marks = { turkce1: 'A', turkce2: 'B', turkce3: 'AB', matematik1: '', matematik2: 'A' };

describe('sheet scoring', () => {
  it.each([
    [null, 0],
    ['', 0],
    ['0', 0],
    [0, 0],
    ['4', 0.25],
    [3, 1 / 3],
  ])('wrong-answer factor of %j is %s', (value, factor) => {
    expect(wrongAnswerFactor(value)).toBeCloseTo(factor);
  });

  it('normalises booklets the Turkish way', () => {
    expect(normalizeBooklet(' tek_kitapçık ')).toBe('TEK KİTAPÇIK');
  });

  it('counts a multiple mark as wrong and nets it with the factor', () => {
    const score = scoreSheet(sheet({ ...marks, kitapcik1: 'a' }));
    expect(score.bookletSource).toBe('read');
    expect(score.gainsResultList).toEqual([
      {
        name: 'turkce',
        coefficient: 4.348,
        correct: { count: 2 },
        incorrect: { count: 1 },
        blank: { count: 0 },
        net: 1.75,
      },
      {
        name: 'matematik',
        coefficient: 2,
        correct: { count: 1 },
        incorrect: { count: 0 },
        blank: { count: 1 },
        net: 1,
      },
    ]);
    expect(score).toMatchObject({ totalCorrect: 3, totalIncorrect: 1, totalBlank: 1, totalNet: 2.75 });
  });

  it.each([
    ['an unmarked booklet picks the best of several', {}, 'A', 'best-match'],
    ['a marked booklet wins even when it scores worse', { kitapcik1: 'B' }, 'B', 'read'],
  ])('%s', (_case, extra, booklet, source) => {
    expect(scoreSheet(sheet({ ...marks, ...extra }))).toMatchObject({ booklet, bookletSource: source });
  });

  it('scores against the only booklet, or the mark when the key has none', () => {
    const single = sheet(marks);
    single.answer_key = single.answer_key!.filter((entry) => entry.booklet === 'B');
    expect(scoreSheet(single)).toMatchObject({ booklet: 'B', bookletSource: 'single', totalCorrect: 0 });
    const none = sheet(marks, { answer_key: key('', { turkce1: 'A' }) });
    expect(scoreSheet(none)).toMatchObject({ booklet: null, bookletSource: 'unknown', totalCorrect: 0 });
  });

  it.each([
    ['lgs', 194.78 + 1.75 * 4.348 + 2],
    ['yks', 100 + 1.75 * 4.348 + 2],
    ['deneme', 0],
  ])('a %s sheet scores %s', (examType, expected) => {
    const record = sheet({ ...marks, kitapcik1: 'A' });
    expect(lessonsScore(scoreSheet(record).gainsResultList, examType)).toBeCloseTo(expected, 6);
  });
});

interface ScoringCase {
  name: string;
  record: ResultRecord;
  expect: Partial<SheetScore> & { score?: number };
}
const shared = JSON.parse(
  readFileSync(join(__dirname, '../../../../omr/tests/vectors/scoring.json'), 'utf8'),
) as { cases: ScoringCase[] };

describe('shared scoring vectors (the OMR service runs the same file)', () => {
  it.each(shared.cases.map((c) => [c.name, c] as const))('%s', (_name, { record, expect: wanted }) => {
    const { score, ...rest } = wanted;
    const scored = scoreSheet(record);
    expect(scored).toMatchObject(rest);
    if (score !== undefined)
      expect(lessonsScore(scored.gainsResultList, record.omr_forms?.exam_type)).toBe(score);
  });
});

const similarity = JSON.parse(
  readFileSync(join(__dirname, '../../../../omr/tests/vectors/name-similarity.json'), 'utf8'),
) as { cases: { read: string; student: string; similarity: number }[] };

describe('matching a sheet to a student by the coded name', () => {
  it.each(similarity.cases.map((c) => [c.read, c.student, c.similarity] as const))(
    'similarity of %j and %j is %s (the OMR service runs the same file)',
    (read, student, wanted) => {
      expect(nameSimilarity(read, student)).toBeCloseTo(wanted, 9);
    },
  );

  const coded = (name: string) =>
    Object.fromEntries([...name].map((letter, i) => [`adisoyadi${i + 1}`, letter === ' ' ? '' : letter]));

  it('reads the name boxes with blanks as one space, and the raw form as coded', () => {
    const record = { result: { ...coded('  AYŞE  YILMAZ'), adisoyadi31: 'X' } };
    expect(readName(record)).toBe('AYŞE YILMAZ');
    expect(rawReadName(record)).toBe('AYŞEYILMAZ');
    expect(readName({ result: { adisoyadi2: 'A', toString: 'x' } })).toBe('A');
  });

  it('suggests at most three students above 0.35, best first', () => {
    const students = [
      { id: 1, name_lastname: 'Ayşe Yılmaz' },
      { id: 2, name_lastname: 'Ayşe Yıldız' },
      { id: 3, name_lastname: 'Ayten Yılmaz' },
      { id: 4, name_lastname: 'Ayşegül Yılmazer' },
      { id: 5, name_lastname: 'Kemal Öztürk' },
    ];
    const found = suggestions({ result: coded('AYSE YILMAZ') }, students);
    // Ayten Yılmaz (about 0.76) is fourth and left out.
    expect(found.map((s) => s.student.id)).toEqual([1, 2, 4]);
    expect(found[0].similarity).toBe(1);
    expect(found.every((s) => s.similarity > 0.35)).toBe(true);
    expect(suggestions({ result: {} }, students)).toEqual([]);
    expect(suggestions({ result: coded('AYSE') }, [])).toEqual([]);
  });
});
