import { describe, expect, it } from 'vitest';
import {
  blockGains,
  chooseGain,
  chooseLetter,
  EMPTY_FORM,
  firstSheetNote,
  parseOrder,
  permutedBooklet,
  qrPayload,
  questionCount,
  stepErrors,
  uploadPercent,
  type ProcedureForm,
} from './exam-procedure';
import type { AnswerKeyEntry } from './exam-scoring';

const file = new File(['x'], 'a.dat');
const entry = (booklet: string, question: string, letter: string, gains = 0): AnswerKeyEntry => ({
  booklet,
  answer_key_and_achievements: { [question]: letter, gains },
});

describe('step checks', () => {
  const form = (fields: object): ProcedureForm => ({ ...EMPTY_FORM, ...(fields as Partial<ProcedureForm>) });
  it.each([
    ['type', { exam_type: '' as const }, { exam_type: 'Lütfen sınav okuma tipini belirtin' }],
    [
      'info',
      {},
      {
        name: 'Lütfen sınav adını belirtin',
        dat_file: 'Lütfen dat dosyası seçin',
        fmt_file: 'Lütfen fmt dosyası seçin',
      },
    ],
    ['info', { name: 'D', exam_type: 'optical' as const }, { form_id: 'Lütfen sınav formunu seçin' }],
    ['info', { name: 'D', dat_file: file, fmt_file: file }, {}],
    ['scan', { exam_type: 'optical' as const }, { opticalForms: 'Lütfen en az 1 optik yükleyin.' }],
    // A DAT exam may leave the key step empty.
    ['answer-key', {}, {}],
    [
      'answer-key',
      { exam_type: 'optical' as const, correct_delete_count: '' },
      {
        answer_key_and_achievements: 'Lütfen cevap anahtarını doldurun.',
        correct_delete_count: 'Lütfen bu alanı doldurun.',
      },
    ],
    [
      'answer-key',
      { exam_type: 'optical' as const, answer_key_and_achievements: [entry('', 'turkce1', 'A')] },
      { answer_key_and_achievements: 'Kitapçık türü boş olamaz.' },
    ],
  ] as const)('%s with %o', (step, fields, errors) => {
    expect(stepErrors(step, form(fields))).toEqual(errors);
  });
});

describe('editing the key', () => {
  it('appends a new letter, replaces another keeping the outcome, and clears on the marked letter again', () => {
    let list = chooseLetter([], 'A', 'turkce1', 'B');
    expect(list).toEqual([entry('A', 'turkce1', 'B')]);
    list = chooseGain(list, 'A', 'turkce1', 5);
    list = chooseLetter(list, 'A', 'turkce1', 'C');
    expect(list).toEqual([entry('A', 'turkce1', 'C', 5)]);
    expect(chooseLetter(list, 'A', 'turkce1', 'C')).toEqual([]);
  });

  it('keeps each booklet’s entries apart', () => {
    const list = chooseLetter(chooseLetter([], 'A', 'turkce1', 'B'), 'B', 'turkce1', 'D');
    expect(list).toEqual([entry('A', 'turkce1', 'B'), entry('B', 'turkce1', 'D')]);
  });

  it('derives booklet B from A’s key and an order typed once, outcomes included', () => {
    const a = [
      entry('A', 'turkce1', 'A', 1),
      entry('A', 'turkce2', 'B', 2),
      entry('A', 'turkce3', 'C', 3),
      entry('A', 'matematik1', 'E'),
    ];
    const stale = entry('B', 'turkce1', 'E');
    const out = permutedBooklet([...a, stale], 'turkce', 'A', 'B', [3, 1, 2]);
    expect(out.filter((e) => e.booklet === 'B')).toEqual([
      entry('B', 'turkce1', 'C', 3),
      entry('B', 'turkce2', 'A', 1),
      entry('B', 'turkce3', 'B', 2),
    ]);
    expect(out.filter((e) => e.booklet === 'A')).toEqual(a);
  });

  it.each([
    ['3, 1 2', 3, [3, 1, 2]],
    ['1,2', 3, '3 soru numarası girin (şu an 2).'],
    ['1,2,4', 3, 'Soru numaraları 1 ile 3 arasında olmalı.'],
    ['1,1,2', 3, 'Her soru numarası bir kez yazılmalı.'],
  ] as const)('reads the order %s', (text, count, expected) => {
    expect(parseOrder(text, count)).toEqual(expected);
  });

  it.each([
    [['turkce1..20'], 20],
    [['turkce1..0'], 0],
    [['turkce1..abc'], 0],
    [['turkce1..7.9'], 7],
    [[], 0],
  ])('reads the question count of %o as %i', (labels, count) => {
    expect(questionCount(labels)).toBe(count);
  });

  it('offers a block the outcomes of its lesson and the related ones, in list order', () => {
    const gains = [
      { id: 1, lesson: 'Fizik' },
      { id: 2, lesson: 'Türkçe' },
      { id: 3, lesson: 'Fen Bilgisi' },
      { id: 4, lesson: 'T.C. İnkılap Tarihi' },
      { id: 5, lesson: 'Edebiyat' },
    ];
    expect(blockGains('fenbilimleri', gains).map((g) => g.id)).toEqual([1, 3]);
    expect(blockGains('sosyalbilgiler', gains).map((g) => g.id)).toEqual([4]);
    expect(blockGains('turkce', gains).map((g) => g.id)).toEqual([2, 5]);
  });
});

describe('the mobile reader’s QR text', () => {
  it('carries each Turkish letter as a doubled-backslash escape that the reader undoes', () => {
    const text = qrPayload({
      company: 'Işık Koleji',
      name: 'Ayşe',
      surname: 'Öztürk',
      company_id: 3,
      uniqueKey: 'token_1',
      webQrSocketId: 'sid',
    });
    expect(text).toContain('"name":"Ay\\\\u015fe"');
    const decoded = Object.fromEntries(
      Object.entries(JSON.parse(text) as Record<string, unknown>).map(([k, v]) => [
        k,
        typeof v === 'string'
          ? v.replace(/\\u([0-9a-f]{4})/g, (_, h: string) => String.fromCharCode(parseInt(h, 16)))
          : v,
      ]),
    );
    expect(decoded).toEqual({
      company: 'Işık Koleji',
      name: 'Ayşe',
      surname: 'Öztürk',
      company_id: 3,
      uniqueKey: 'token_1',
      webQrSocketId: 'sid',
    });
  });
});

describe('progress and the first-sheet check', () => {
  it.each([
    [50, 200, 25],
    [300, 200, 100],
    [5000, undefined, 100],
    [0, 0, 0],
  ])('shows %i of %s bytes as %i %%', (loaded, total, percent) => {
    expect(uploadPercent(loaded, total)).toBe(percent);
  });

  it.each([
    [{ multiMarked: 3, answeredCount: 2 }, 'warning', /hizalama/],
    [{ multiMarked: 2, answeredCount: 4 }, 'warning', /Çok az cevap/],
    [{ multiMarked: 0, answeredCount: 40 }, 'success', /temiz/],
  ] as const)('notes %o', (sheet, tone, text) => {
    const note = firstSheetNote(sheet);
    expect(note.tone).toBe(tone);
    expect(note.text).toMatch(text);
  });
});
