import { describe, expect, it } from 'vitest';
import { scoreSheet, type ResultRecord } from './exam-scoring';
import {
  awaitsMatching,
  lessonNameOf,
  lessonTally,
  outcomeSuccess,
  questionBlocks,
  questionRows,
  tallyBooklet,
} from './sheet-report';

const gains = (code: string) => ({ gain_code: code, gain_description: `${code} açıklaması` });

// Türkçe 4 questions, Matematik 3; booklet A only unless a test adds B. Question 4 of Türkçe has no key.
function sheet(result: Record<string, string>, extra: Partial<ResultRecord> = {}): ResultRecord {
  return {
    result,
    correct_delete_count: '4',
    answer_key: [
      { booklet: 'A', answer_key_and_achievements: { turkce1: 'A', gains: gains('T.1') } },
      { booklet: 'A', answer_key_and_achievements: { turkce2: 'B', gains: gains('T.1') } },
      { booklet: 'A', answer_key_and_achievements: { turkce3: 'C', gains: 0 } },
      { booklet: 'A', answer_key_and_achievements: { matematik1: 'D', gains: gains('M.2') } },
      { booklet: 'A', answer_key_and_achievements: { matematik2: 'A', gains: gains('M.2') } },
      { booklet: 'A', answer_key_and_achievements: { matematik3: 'B', gains: gains('M.3') } },
    ],
    omr_forms: {
      exam_type: 'lgs',
      template_json: {
        fieldBlocks: {
          turkce: { type: 'question_area', fieldLabels: ['turkce1..4'] },
          adisoyadi: { type: 'name_area', fieldLabels: ['adisoyadi1..20'] },
          matematik: { type: 'question_area', fieldLabels: ['matematik1..3'] },
        },
        design: { blocks: [{ kind: 'question', label: 'Türkçe' }] },
      } as never,
    },
    ...extra,
  };
}

const marks = {
  turkce1: 'A',
  turkce2: 'C',
  turkce3: '',
  turkce4: 'D',
  matematik1: 'D',
  matematik2: 'A',
  matematik3: 'AB',
};

describe('lessonNameOf', () => {
  it.each([
    ['turkce', 'Türkçe'],
    ['turkce_block1', 'Türkçe'],
    ['matematik', 'MATEMATİK'],
    ['fenbilimleri_block', 'FENBİLİMLERİ'],
  ])('%s is shown as %s', (key, name) => {
    expect(lessonNameOf(key, sheet({}))).toBe(name);
  });
});

describe('lesson tally and key grid', () => {
  it('counts each lesson against the marked booklet; the rows add up to the scorer’s total', () => {
    for (const booklet of ['A', 'a', ' a ']) {
      const record = sheet({ ...marks, kitapcik1: booklet });
      const blocks = questionBlocks(record);
      expect(tallyBooklet(record).keyed).toBe(true);
      const tallies = blocks.map((block) => lessonTally(record, block));
      expect(tallies).toEqual([
        { questions: 3, correct: 1, incorrect: 1, blank: 1, net: '0.75' },
        { questions: 3, correct: 2, incorrect: 1, blank: 0, net: '1.75' },
      ]);
      const score = scoreSheet(record);
      expect(tallies.reduce((sum, t) => sum + t.correct, 0)).toBe(score.totalCorrect);
      expect(tallies.reduce((sum, t) => sum + t.incorrect, 0)).toBe(score.totalIncorrect);
    }
  });

  it('a sheet marked B against a key of only A: the alert, an empty grid, zero rows, a total from A', () => {
    const record = sheet({ ...marks, kitapcik1: 'B' });
    expect(tallyBooklet(record)).toEqual({ booklet: 'B', shown: 'B', keyed: false });
    for (const block of questionBlocks(record)) {
      expect(lessonTally(record, block)).toEqual({
        questions: 0,
        correct: 0,
        incorrect: 0,
        blank: 0,
        net: '0.00',
      });
      expect(questionRows(record, block).every((row) => row.state === 'unkeyed' && row.key === '')).toBe(
        true,
      );
    }
    const score = scoreSheet(record);
    expect(score.booklet).toBe('A');
    expect(score.totalCorrect).toBe(3);
  });

  it('without a marked booklet the tally follows the booklet the sheet was scored by', () => {
    const record = sheet(marks);
    expect(tallyBooklet(record)).toEqual({ booklet: 'A', shown: 'Tek Kitapçık', keyed: true });
    const keyless = sheet(marks, {
      answer_key: (sheet({}).answer_key ?? []).map((entry) => ({ ...entry, booklet: '' })),
    });
    expect(tallyBooklet(keyless)).toEqual({ booklet: 'Tek Kitapçık', shown: 'Tek Kitapçık', keyed: false });
  });

  it('grid cells: the key letter, the answer, and how it was answered; an unkeyed question stays empty', () => {
    const record = sheet({ ...marks, kitapcik1: 'A' });
    const [turkce, matematik] = questionBlocks(record);
    expect(
      questionRows(record, turkce!).map((row) => [
        row.number,
        row.key,
        row.answer,
        row.state,
        row.outcome?.code,
      ]),
    ).toEqual([
      [1, 'A', 'A', 'correct', 'T.1'],
      [2, 'B', 'C', 'wrong', 'T.1'],
      [3, 'C', '', 'blank', undefined],
      [4, '', 'D', 'unkeyed', undefined],
    ]);
    expect(questionRows(record, matematik!).map((row) => row.state)).toEqual(['correct', 'correct', 'wrong']);
  });

  it('a cancelled question and a keyed question the sheet lacks count as the scorer counts them', () => {
    for (const type of ['lgs', 'other']) {
      const base = sheet({
        turkce1: 'B',
        turkce2: 'B',
        matematik1: 'D',
        matematik2: 'A',
        matematik3: 'B',
        kitapcik1: 'A',
      });
      const record = {
        ...base,
        answer_key: base.answer_key!.map((entry, i) => (i === 0 ? { ...entry, cancelled: true } : entry)),
        omr_forms: { ...base.omr_forms, exam_type: type },
      };
      const score = scoreSheet(record);
      const tallies = questionBlocks(record).map((block) => lessonTally(record, block));
      expect(tallies.reduce((sum, t) => sum + t.correct, 0)).toBe(score.totalCorrect);
      expect(tallies.reduce((sum, t) => sum + t.incorrect, 0)).toBe(score.totalIncorrect);
      expect(tallies[0]).toMatchObject({ correct: type === 'lgs' ? 2 : 1, incorrect: 1 });
      expect(questionRows(record, questionBlocks(record)[0]!)[0]!.state).toBe('cancelled');
    }
  });

  it('outcome success: questions and right answers per outcome', () => {
    const rows = outcomeSuccess(sheet({ ...marks, kitapcik1: 'A' }));
    expect(rows.map((r) => [r.lesson, r.code, r.questions, r.correct, r.rate])).toEqual([
      ['Türkçe', 'T.1', 2, 1, 50],
      ['MATEMATİK', 'M.2', 2, 2, 100],
      ['MATEMATİK', 'M.3', 1, 0, 0],
    ]);
  });
});

describe('awaitsMatching', () => {
  it.each([
    [{ registration_id: [5], registration: { id: 5 } }, false],
    [{ registration_id: [5], registration: null }, false],
    [{ registration_id: [], registration: null }, true],
    [{ registration_id: [4, 7], registration: null }, true],
    [{ registration_id: [4, 7], registration: { id: 4 } }, false],
  ])('%j → %s', (fields, waiting) => {
    expect(awaitsMatching(sheet({}, fields))).toBe(waiting);
  });
});
