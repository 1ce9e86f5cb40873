import { formatDateAs } from '@shell/format';
import type { ExportColumn, WorkbookDefinition } from '@shell/export';
import {
  lessonsScore,
  scoreSheet,
  type AnswerKeyEntry,
  type FieldBlock,
  type ResultRecord,
  type SheetScore,
} from './exam-scoring';

export interface GroupRef {
  id: number;
  name?: string;
}

export interface ExamSheet extends ResultRecord {
  id: number;
  exam_id?: number;
  registration?: { id: number; name_lastname?: string; class?: GroupRef; branch?: GroupRef } | null;
  registration_id?: number[];
  exam?: { id?: number; name?: string; is_published?: boolean; created_at?: string };
  rank?: number | null;
  class_rank?: number | null;
  branch_rank?: number | null;
  net_score?: number | null;
  created_at?: string;
  form_image?: string | null;
  form_image_result?: string | null;
}

/** What the sheets of one exam share, sent once by the list. */
export interface SharedExam {
  id: number;
  answer_key?: AnswerKeyEntry[];
  correct_delete_count?: string | number | null;
  omr_forms?: ResultRecord['omr_forms'];
}

export interface GroupAverage {
  id: number;
  name?: string;
  count: number;
  net: number;
  score: number;
}

export interface ResultAverages {
  institution?: { count: number; net: number; score: number };
  classes?: GroupAverage[];
  branches?: GroupAverage[];
}

export interface ResultList {
  results: ExamSheet[];
  blanks: ExamSheet[][];
  averages: ResultAverages;
}

/** Gives every sheet its exam's key, rule and form again, by reference (no copies). */
export function joinShared(sheets: readonly ExamSheet[], exams: readonly SharedExam[]): ExamSheet[] {
  const byId = new Map(exams.map((exam) => [exam.id, exam]));
  return sheets.map((sheet) => {
    const exam = sheet.exam_id === undefined ? undefined : byId.get(sheet.exam_id);
    if (!exam || sheet.answer_key) return sheet;
    return {
      ...sheet,
      answer_key: exam.answer_key,
      correct_delete_count: exam.correct_delete_count,
      omr_forms: exam.omr_forms,
    };
  });
}

/** A sheet with the panel's own scoring beside the service's figures. */
export interface ScoredSheet {
  sheet: ExamSheet;
  scored: SheetScore;
  totalNet: number;
  score: number;
  /** The service's order, which equal values keep. */
  order: number;
}

/** Scores every sheet; the exam type is the first sheet's, for all. */
export function scoreSheets(sheets: readonly ExamSheet[]): ScoredSheet[] {
  const examType = sheets[0]?.omr_forms?.exam_type;
  return sheets.map((sheet, order) => {
    const scored = scoreSheet(sheet);
    const totalNet = scored.gainsResultList.reduce((sum, lesson) => sum + lesson.net, 0);
    return { sheet, scored, totalNet, score: lessonsScore(scored.gainsResultList, examType), order };
  });
}

export type SortKey = 'rank' | 'net' | 'score';
export interface SortState {
  key: SortKey;
  direction: 'asc' | 'desc';
}

/** Clicking the active column flips it; another column starts ascending. */
export const nextSort = (current: SortState, key: SortKey): SortState =>
  current.key === key
    ? { key, direction: current.direction === 'asc' ? 'desc' : 'asc' }
    : { key, direction: 'asc' };

const sortValue = (row: ScoredSheet, key: SortKey) =>
  key === 'rank' ? (row.sheet.rank ?? Number.POSITIVE_INFINITY) : key === 'net' ? row.totalNet : row.score;

/** Sorted by the service's rank, the panel's net or the panel's score; equal values keep the service's order. */
export function sortSheets(rows: readonly ScoredSheet[], sort: SortState): ScoredSheet[] {
  const sign = sort.direction === 'asc' ? 1 : -1;
  return [...rows].sort((a, b) => {
    const x = sortValue(a, sort.key);
    const y = sortValue(b, sort.key);
    if (x === y) return a.order - b.order;
    return x < y ? -sign : sign;
  });
}

/** A sheet awaits matching on the ranked table unless it has exactly one candidate or a student. */
export const awaitsMatching = (sheet: ExamSheet) =>
  (sheet.registration_id?.length ?? 0) !== 1 && !sheet.registration;

const NOT_ANSWERS = /^(tc|adisoyadi|kitapcik|file_id|score)/;

function answers(sheet: ExamSheet): string[] {
  return Object.entries(sheet.result ?? {})
    .filter(([name]) => !NOT_ANSWERS.test(name))
    .map(([, value]) => (typeof value === 'string' ? value.trim() : ''));
}

export interface ReadQuality {
  sheets: number;
  unmatched: number;
  noBooklet: number;
  multiMarked: number;
  blankSheets: number;
  /** Whether any sheet calls for a look. */
  needsCheck: boolean;
}

export function readQuality(rows: readonly ScoredSheet[], blankGroups: number): ReadQuality {
  let noBooklet = 0;
  let multiMarked = 0;
  let blankSheets = 0;
  for (const row of rows) {
    const source = row.scored.bookletSource;
    if (source === 'best-match' || source === 'unknown') noBooklet += 1;
    const marks = answers(row.sheet);
    if (marks.some((a) => a.length > 1)) multiMarked += 1;
    if (!marks.some((a) => a !== '')) blankSheets += 1;
  }
  return {
    sheets: rows.length,
    unmatched: blankGroups,
    noBooklet,
    multiMarked,
    blankSheets,
    needsCheck: blankGroups + noBooklet + multiMarked + blankSheets > 0,
  };
}

/** "Yayından Kaldır" when every received sheet's exam is published. */
export type PublishState = 'all' | 'none' | 'mixed';
export function publishState(sheets: readonly ExamSheet[]): PublishState {
  if (sheets.length === 0) return 'mixed';
  const published = sheets.filter((s) => s.exam?.is_published === true).length;
  return published === sheets.length ? 'all' : published === 0 ? 'none' : 'mixed';
}

export const PUBLISH_EFFECT: Record<PublishState, string> = {
  all: 'Sonuçlar velilerin mobil uygulamasından kaldırılacak.',
  none: 'Sonuçlar velilerin mobil uygulamasında görünür olacak.',
  mixed:
    'Bu sınav kodundaki sınavların yayın durumu tersine çevrilecek: yayındaki sonuçlar velilerden kaldırılır, yayında olmayanlar velilere açılır.',
};

const round2 = (value: number) => Math.round(value * 100) / 100;

function lessonPrefixes(sheet: ExamSheet | undefined): string[] {
  const blocks: Record<string, FieldBlock> = sheet?.omr_forms?.template_json?.fieldBlocks ?? {};
  return Object.values(blocks)
    .filter((block) => block?.type === 'question_area')
    .map((block) => {
      const label = block.fieldLabels?.[0] ?? '';
      return label.split('1..')[0] ?? '';
    })
    .filter((prefix) => prefix !== '');
}

/** The results workbook: two header bands over the lesson columns, rows by score, highest first. */
export function resultsWorkbook(rows: readonly ScoredSheet[]): WorkbookDefinition {
  const lessons = lessonPrefixes(rows[0]?.sheet);
  const ordered = [...rows].sort((a, b) => b.score - a.score || a.order - b.order);
  type Row = ScoredSheet;
  const lessonOf = (row: Row, prefix: string) => row.scored.gainsResultList.find((l) => l.name === prefix);
  const columns: ExportColumn<Row>[] = [
    { key: 'id', header: '', width: 10, value: (_row, index) => index + 1 },
    {
      key: 'name',
      header: '',
      width: 24,
      value: (row) => (row.sheet.registration?.name_lastname ?? '').toLocaleUpperCase('tr'),
    },
    {
      key: 'created_at',
      header: '',
      width: 24,
      value: (row) => (row.sheet.created_at ? formatDateAs(row.sheet.created_at, 'date') : ''),
    },
    ...lessons.flatMap((prefix): ExportColumn<Row>[] => {
      const key = prefix.toLocaleLowerCase('tr');
      return [
        {
          key: `${key}_correct`,
          header: 'Doğru',
          width: 10,
          value: (r) => lessonOf(r, prefix)?.correct.count ?? 0,
        },
        {
          key: `${key}_incorrect`,
          header: 'Yanlış',
          width: 10,
          value: (r) => lessonOf(r, prefix)?.incorrect.count ?? 0,
        },
        {
          key: `${key}_empty`,
          header: 'Boş',
          width: 10,
          value: (r) => lessonOf(r, prefix)?.blank.count ?? 0,
        },
        { key: `${key}_net`, header: 'Net', width: 10, value: (r) => round2(lessonOf(r, prefix)?.net ?? 0) },
      ];
    }),
    { key: 'total_net', header: '', width: 15, value: (row) => round2(row.totalNet) },
    { key: 'total_score', header: '', width: 15, value: (row) => round2(row.score) },
  ];
  return {
    slug: 'sinav_sonuclari',
    sheets: [
      {
        name: 'Sınav Sonuçları',
        columns,
        rows: ordered,
        bands: [
          [
            { text: '' },
            { text: '' },
            { text: '' },
            { text: 'Sınav Sonuçları', span: lessons.length * 4 + 2 },
          ],
          [
            { text: 'Sıra' },
            { text: 'Adı Soyadı' },
            { text: 'Sınav Tarihi' },
            ...lessons.map((prefix) => ({ text: prefix.toLocaleUpperCase('tr'), span: 4 })),
            { text: 'TOPLAM NET' },
            { text: 'PUAN' },
          ],
        ],
      },
    ],
  };
}
