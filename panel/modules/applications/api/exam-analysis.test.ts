import { describe, expect, it } from 'vitest';
import type { ResultRecord } from '@modules/optical';
import { examAnalysisSummary } from './registration-detail';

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

describe('exam analysis figures', () => {
  const exam = (name: string, result: Record<string, string>) =>
    sheet(
      { ...result, kitapcik1: 'A' },
      { exam: { name, exam_code: `K-${name}` }, created_at: '2025-03-01' },
    );

  it('sums subjects over exams and averages a subject an exam lacks as 0', () => {
    const first = exam('1', marks);
    const second = exam('2', { turkce1: 'A', turkce2: 'B', turkce3: 'C' });
    second.omr_forms = {
      exam_type: 'lgs',
      template_json: { fieldBlocks: { t: { type: 'question_area', fieldLabels: ['turkce1..3'] } } },
    };
    const summary = examAnalysisSummary([first, second]);
    expect(summary.subjects).toEqual([
      {
        subject: 'turkce',
        total: 6,
        correct: 5,
        incorrect: 1,
        blank: 0,
        successRate: 83,
        averageScore: 2.38,
      },
      {
        subject: 'matematik',
        total: 2,
        correct: 1,
        incorrect: 0,
        blank: 1,
        successRate: 50,
        averageScore: 0.5,
      },
    ]);
    expect(summary.averageSuccess).toBe(67);
    expect(summary.averageScore).toBe(((194.78 + 1.75 * 4.348 + 2 + 194.78 + 3 * 4.348) / 2).toFixed(2));
  });

  it('lists the last ten exams newest first', () => {
    const summary = examAnalysisSummary(Array.from({ length: 12 }, (_, i) => exam(String(i + 1), marks)));
    expect(summary.recent.map((row) => row.name)).toEqual([
      '12',
      '11',
      '10',
      '9',
      '8',
      '7',
      '6',
      '5',
      '4',
      '3',
    ]);
    expect(summary.recent[0]).toMatchObject({ exam_code: 'K-12', examType: 'LGS', created_at: '2025-03-01' });
  });

  it('reports zeros without subjects', () => {
    expect(examAnalysisSummary([])).toEqual({
      subjects: [],
      averageSuccess: 0,
      averageScore: '0.00',
      recent: [],
    });
  });
});
