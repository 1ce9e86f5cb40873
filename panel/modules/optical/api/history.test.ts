import { describe, expect, it } from 'vitest';
import type { ReportRecord } from './reports';
import { TOTAL_NET_KEY, historyView, studentParam } from './history';

const record = (
  id: number,
  created: string,
  blocks: Record<string, string>,
  result: Record<string, string>,
): ReportRecord => ({
  id,
  created_at: created,
  result,
  correct_delete_count: '4',
  answer_key: Object.entries(result).map(([question]) => ({
    booklet: 'A',
    answer_key_and_achievements: { [question]: 'A', gains: 0 },
  })),
  omr_forms: {
    exam_type: 'lgs',
    template_json: {
      fieldBlocks: Object.fromEntries(
        Object.entries(blocks).map(([key, label]) => [key, { type: 'question_area', fieldLabels: [label] }]),
      ),
    },
  },
});

describe('historyView', () => {
  it('reverses the service’s newest-first order and puts 0 for a lesson a result lacks', () => {
    const newer = record(
      2,
      '2026-12-14T10:00:00',
      { turkce: 'turkce1..2', fen: 'fen1..1' },
      { turkce1: 'A', turkce2: 'B', fen1: 'A', kitapcik1: 'A' },
    );
    const older = record(
      1,
      '2026-11-02T09:30:00',
      { turkce: 'turkce1..2' },
      { turkce1: 'A', turkce2: 'A', kitapcik1: 'A' },
    );
    const view = historyView([newer, older]);
    expect(view.entries.map((e) => e.record.id)).toEqual([1, 2]);
    expect(view.lessons.map((l) => l.key)).toEqual(['turkce', 'fen']);
    expect(view.netPoints).toEqual([
      { date: '02.11.2026', turkce: 2, fen: 0, [TOTAL_NET_KEY]: 2 },
      { date: '14.12.2026', turkce: 0.75, fen: 1, [TOTAL_NET_KEY]: 1.75 },
    ]);
    expect(view.scorePoints[0]!.score).toBeCloseTo(194.78 + 2 * 4.348);
  });
});

describe('studentParam', () => {
  it.each([
    ['12', 12],
    ['0', null],
    ['-3', null],
    ['abc', null],
    ['1.5', null],
    ['012', null],
    [null, null],
    ['99999999999999999999', null],
  ])('%j → %j', (value, id) => {
    expect(studentParam(value)).toBe(id);
  });
});
