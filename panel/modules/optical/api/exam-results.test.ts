import { describe, expect, it } from 'vitest';
import {
  joinShared,
  nextSort,
  publishState,
  readQuality,
  resultsWorkbook,
  scoreSheets,
  sortSheets,
  type ExamSheet,
  type SharedExam,
} from './exam-results';

// Two lessons of three questions, booklets A and B (B reversed), lgs.
const exam: SharedExam = {
  id: 7,
  correct_delete_count: '4',
  answer_key: [
    ...['A', 'B', 'C'].map((l, i) => ({
      booklet: 'A',
      answer_key_and_achievements: { [`turkce${i + 1}`]: l, gains: 0 },
    })),
    ...['D', 'E', 'A'].map((l, i) => ({
      booklet: 'A',
      answer_key_and_achievements: { [`matematik${i + 1}`]: l, gains: 0 },
    })),
    ...['C', 'B', 'A'].map((l, i) => ({
      booklet: 'B',
      answer_key_and_achievements: { [`turkce${i + 1}`]: l, gains: 0 },
    })),
    ...['A', 'E', 'D'].map((l, i) => ({
      booklet: 'B',
      answer_key_and_achievements: { [`matematik${i + 1}`]: l, gains: 0 },
    })),
  ],
  omr_forms: {
    exam_type: 'lgs',
    template_json: {
      fieldBlocks: {
        turkce: { type: 'question_area', fieldLabels: ['turkce1..3'] },
        matematik: { type: 'question_area', fieldLabels: ['matematik1..3'] },
        kitapcik: { type: 'booklet_area', fieldLabels: ['kitapcik1'] },
      },
    },
  },
};

function sheet(
  id: number,
  rank: number,
  marks: string,
  booklet = 'A',
  extra: Partial<ExamSheet> = {},
): ExamSheet {
  const result: Record<string, string> = { kitapcik1: booklet, tc1: '1' };
  [...marks].forEach((m, i) => {
    result[i < 3 ? `turkce${i + 1}` : `matematik${i - 2}`] = m === '.' ? '' : m === '*' ? 'AB' : m;
  });
  return { id, exam_id: 7, rank, net_score: 0, result, created_at: '2026-03-04T09:30:00', ...extra };
}

const sheets = joinShared(
  [
    sheet(1, 1, 'ABCDEA', 'A', {
      registration: { id: 11, name_lastname: 'Ayşe Işık' },
      registration_id: [11],
    }),
    sheet(2, 2, 'CBAAE.', 'B', {
      registration: { id: 12, name_lastname: 'ömer çelik' },
      registration_id: [12],
    }),
    sheet(3, 2, 'ABCDE.', '', { registration_id: [] }), // no booklet marked: best of A and B
    sheet(4, 4, '*BC...', 'A', { registration_id: [31, 32] }),
    sheet(5, 5, '......', 'A', { registration_id: [] }),
  ],
  [exam],
);

describe('joining the exam’s shared key and form to its sheets', () => {
  it('gives every sheet its exam’s key, rule and form by reference', () => {
    expect(sheets.every((s) => s.answer_key === exam.answer_key && s.omr_forms === exam.omr_forms)).toBe(
      true,
    );
    expect(sheets[0]!.correct_delete_count).toBe('4');
    const orphan = joinShared([{ id: 9, exam_id: 99 }], [exam]);
    expect(orphan[0]!.answer_key).toBeUndefined();
  });
});

describe('ranked rows', () => {
  const rows = scoreSheets(sheets);

  it('scores with the panel’s scorer and notes best-match booklets', () => {
    expect(rows.map((r) => r.totalNet)).toEqual([6, 5, 5, 1.75, 0]);
    expect(rows[0]!.score).toBeCloseTo(194.78 + 3 * 4.348 + 3 * 4.2538, 9);
    expect(rows[2]!.scored.bookletSource).toBe('best-match');
    expect(rows[2]!.scored.booklet).toBe('A');
    expect(rows[4]!.score).toBeCloseTo(194.78, 9);
  });

  it.each([
    ['rank', 'asc', [1, 2, 3, 4, 5]],
    ['rank', 'desc', [5, 4, 2, 3, 1]],
    ['net', 'asc', [5, 4, 2, 3, 1]],
    ['score', 'desc', [1, 2, 3, 4, 5]],
  ] as const)('sorts by %s %s, equal values keeping the service’s order', (key, direction, ids) => {
    expect(sortSheets(rows, { key, direction }).map((r) => r.sheet.id)).toEqual(ids);
  });

  it('flips the active column and starts another ascending', () => {
    expect(nextSort({ key: 'rank', direction: 'asc' }, 'rank')).toEqual({ key: 'rank', direction: 'desc' });
    expect(nextSort({ key: 'rank', direction: 'desc' }, 'score')).toEqual({ key: 'score', direction: 'asc' });
  });

  it('counts read quality: unmatched groups, unread booklets, multiple marks and blank sheets', () => {
    expect(readQuality(rows, 3)).toEqual({
      sheets: 5,
      unmatched: 3,
      noBooklet: 1,
      multiMarked: 1,
      blankSheets: 1,
      needsCheck: true,
    });
    expect(readQuality(rows.slice(0, 2), 0).needsCheck).toBe(false);
  });

  it('tells whether all, none or some of the sheets’ exams are published', () => {
    const published = (flags: boolean[]) => flags.map((f, i) => ({ id: i, exam: { is_published: f } }));
    expect(publishState(published([true, true]))).toBe('all');
    expect(publishState(published([false, false]))).toBe('none');
    expect(publishState(published([true, false]))).toBe('mixed');
    expect(publishState([])).toBe('mixed');
  });
});

describe('results workbook', () => {
  const definition = resultsWorkbook(scoreSheets(sheets));
  const sheet0 = definition.sheets[0]!;

  it('has the two bands over four columns per lesson and the fixed keys', () => {
    expect(definition.slug).toBe('sinav_sonuclari');
    expect(sheet0.name).toBe('Sınav Sonuçları');
    expect(sheet0.columns.map((c) => c.key)).toEqual([
      'id',
      'name',
      'created_at',
      'turkce_correct',
      'turkce_incorrect',
      'turkce_empty',
      'turkce_net',
      'matematik_correct',
      'matematik_incorrect',
      'matematik_empty',
      'matematik_net',
      'total_net',
      'total_score',
    ]);
    expect(sheet0.bands).toEqual([
      [{ text: '' }, { text: '' }, { text: '' }, { text: 'Sınav Sonuçları', span: 10 }],
      [
        { text: 'Sıra' },
        { text: 'Adı Soyadı' },
        { text: 'Sınav Tarihi' },
        { text: 'TURKCE', span: 4 },
        { text: 'MATEMATİK', span: 4 },
        { text: 'TOPLAM NET' },
        { text: 'PUAN' },
      ],
    ]);
  });

  it('lists rows by score, highest first, names in Turkish upper case, figures to two decimals', () => {
    const values = sheet0.rows.map((row, i) => sheet0.columns.map((c) => c.value?.(row, i)));
    expect(values.map((v) => v[0])).toEqual([1, 2, 3, 4, 5]);
    expect(values[0]!.slice(1, 3)).toEqual(['AYŞE IŞIK', '04.03.2026']);
    expect(values[1]![1]).toBe('ÖMER ÇELİK');
    expect(values[3]!.slice(3, 7)).toEqual([2, 1, 0, 1.75]);
    expect(values[0]![12]).toBe(Math.round((194.78 + 3 * 4.348 + 3 * 4.2538) * 100) / 100);
  });
});
