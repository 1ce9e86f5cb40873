/**
 * What the report of one read sheet shows, as pure functions of its result record: the lesson of each
 * question block, the per-lesson tally, the answer-key grid, the outcome rows and the outcome success table.
 */
import { normalizeBooklet, scoreSheet, wrongAnswerFactor, type ResultRecord } from './exam-scoring';

export const SINGLE_BOOKLET = 'Tek Kitapçık';

const FOLD: Record<string, string> = { ğ: 'g', ü: 'u', ş: 's', ı: 'i', ö: 'o', ç: 'c' };

/** A label as block keys are written: Turkish lower case, ğüşıöç as ASCII, only a–z and 0–9. */
export const foldLabel = (label: string) =>
  label
    .toLocaleLowerCase('tr')
    .replace(/[ğüşıöç]/g, (letter) => FOLD[letter] ?? letter)
    .replace(/[^a-z0-9]/g, '');

interface DesignBlock {
  kind?: string;
  type?: string;
  label?: string;
}

function designBlocks(record: ResultRecord): DesignBlock[] {
  const design = (record.omr_forms?.template_json as { design?: { blocks?: unknown } } | undefined)?.design;
  return Array.isArray(design?.blocks) ? (design.blocks as DesignBlock[]) : [];
}

/** The lesson name of a block key: the form design's label of that lesson, else the key in upper case. */
export function lessonNameOf(blockKey: string, record: ResultRecord): string {
  const key = blockKey.replace(/_block\d*$/, '').replace(/\d+$/, '');
  const block = designBlocks(record).find(
    (b) => (b.kind === 'question' || b.type === 'question_area') && foldLabel(b.label ?? '') === key,
  );
  return block?.label ?? key.toLocaleUpperCase('tr');
}

export interface QuestionBlock {
  key: string;
  /** What the block's question keys start with ("turkce" for "turkce1..20"). */
  prefix: string;
  lesson: string;
  /** The number after ".." in the first field label. */
  questionCount: number;
}

export function questionBlocks(record: ResultRecord): QuestionBlock[] {
  const blocks = record.omr_forms?.template_json?.fieldBlocks ?? {};
  return Object.entries(blocks)
    .filter(([, block]) => block?.type === 'question_area')
    .map(([key, block]) => {
      const label = block.fieldLabels?.[0] ?? '';
      const range = /^(.*?)\d+\.\.(\d+)$/.exec(label);
      const prefix = range ? range[1]! : label.split('1..')[0] || key.replace(/_block\d*$/, '');
      return { key, prefix, lesson: lessonNameOf(key, record), questionCount: range ? Number(range[2]) : 0 };
    });
}

export interface TallyBooklet {
  /** The booklet the tally reads the key of. */
  booklet: string;
  /** What the alert names: the marked booklet, or "Tek Kitapçık". */
  shown: string;
  /** False when the key has no entry of that booklet (the report then warns). */
  keyed: boolean;
}

/**
 * The booklet the tally and grid follow: the marked one when the key has it (compared as the scorer
 * compares), the marked one as it is when the key lacks it (a real mismatch), else the booklet the sheet
 * was scored by. So the lesson rows always add up to the total the scorer gives.
 */
export function tallyBooklet(record: ResultRecord): TallyBooklet {
  const marked = String(record.result?.kitapcik1 ?? '').trim();
  const score = scoreSheet(record);
  const booklet =
    score.bookletSource === 'read' && score.booklet
      ? score.booklet
      : marked || score.booklet || SINGLE_BOOKLET;
  const wanted = normalizeBooklet(booklet);
  const keyed = (record.answer_key ?? []).some((entry) => normalizeBooklet(entry.booklet) === wanted);
  return { booklet, shown: marked || SINGLE_BOOKLET, keyed };
}

const entriesOf = (record: ResultRecord, booklet: string) => {
  const wanted = normalizeBooklet(booklet);
  return (record.answer_key ?? []).filter((entry) => normalizeBooklet(entry.booklet) === wanted);
};

export interface Tally {
  questions: number;
  correct: number;
  incorrect: number;
  blank: number;
  /** Two decimals. */
  net: string;
}

/**
 * One lesson's counts, as the scorer counts them so that the rows add up to the total: a cancelled
 * question is correct for everyone on lgs exams and not counted on others; a keyed question the sheet
 * does not carry at all is wrong.
 */
export function lessonTally(
  record: ResultRecord,
  block: QuestionBlock,
  booklet = tallyBooklet(record),
): Tally {
  const entries = entriesOf(record, booklet.booklet);
  const lgs = record.omr_forms?.exam_type === 'lgs';
  const result = record.result ?? {};
  let correct = 0;
  let incorrect = 0;
  let blank = 0;
  const entryOf = (question: string) =>
    entries.find(
      (e) => e.answer_key_and_achievements && Object.hasOwn(e.answer_key_and_achievements, question),
    );
  for (const [question, read] of Object.entries(result)) {
    if (!question.startsWith(block.prefix)) continue;
    const entry = entryOf(question);
    if (!entry) continue;
    if (entry.cancelled === true) {
      if (lgs) correct += 1;
      continue;
    }
    const mark = String(read ?? '').trim();
    if (mark === '') blank += 1;
    else if (mark === String(entry.answer_key_and_achievements?.[question] ?? '')) correct += 1;
    else incorrect += 1;
  }
  const missing = new Set<string>();
  for (const entry of entries)
    for (const question of Object.keys(entry.answer_key_and_achievements ?? {})) {
      if (question === 'gains' || !question.startsWith(block.prefix) || Object.hasOwn(result, question))
        continue;
      if (missing.has(question)) continue;
      missing.add(question);
      if (entryOf(question)?.cancelled === true) correct += lgs ? 1 : 0;
      else incorrect += 1;
    }
  const net = correct - incorrect * wrongAnswerFactor(record.correct_delete_count);
  return { questions: correct + incorrect + blank, correct, incorrect, blank, net: net.toFixed(2) };
}

export interface Outcome {
  code: string;
  description: string;
}

export type AnswerState = 'correct' | 'wrong' | 'blank' | 'unkeyed' | 'cancelled';

export interface QuestionRow {
  number: number;
  question: string;
  key: string;
  /** As read, trimmed; empty when blank. */
  answer: string;
  state: AnswerState;
  outcome: Outcome | null;
}

function outcomeOf(gains: unknown): Outcome | null {
  if (gains === null || typeof gains !== 'object') return null;
  const { gain_code: code, gain_description: description } = gains as Record<string, unknown>;
  if (code === undefined && description === undefined) return null;
  return { code: String(code ?? ''), description: String(description ?? '') };
}

/** Questions 1 to the block's count: the key letter of the tally's booklet and the sheet's answer. */
export function questionRows(
  record: ResultRecord,
  block: QuestionBlock,
  booklet = tallyBooklet(record),
): QuestionRow[] {
  const entries = entriesOf(record, booklet.booklet);
  const rows: QuestionRow[] = [];
  for (let number = 1; number <= block.questionCount; number++) {
    const question = `${block.prefix}${number}`;
    const entry = entries.find((e) => {
      const value = e.answer_key_and_achievements?.[question];
      return value !== undefined && value !== null && String(value).trim() !== '';
    });
    const key = entry ? String(entry.answer_key_and_achievements?.[question]).trim() : '';
    const answer = String(record.result?.[question] ?? '').trim();
    const state: AnswerState = !key
      ? 'unkeyed'
      : entry?.cancelled === true
        ? 'cancelled'
        : answer === ''
          ? 'blank'
          : answer === key
            ? 'correct'
            : 'wrong';
    rows.push({
      number,
      question,
      key,
      answer,
      state,
      outcome: entry ? outcomeOf(entry.answer_key_and_achievements?.gains) : null,
    });
  }
  return rows;
}

/** A sheet awaits matching when its candidate list does not hold exactly one id and no student is set. */
export function awaitsMatching(record: ResultRecord): boolean {
  const ids = Array.isArray(record.registration_id) ? record.registration_id : [];
  return ids.length !== 1 && (record.registration ?? null) === null;
}

export interface OutcomeSuccess extends Outcome {
  lesson: string;
  questions: number;
  correct: number;
  /** Whole percent. */
  rate: number;
}

/** Per outcome of the answered key: how many of its questions the student got right. */
export function outcomeSuccess(record: ResultRecord): OutcomeSuccess[] {
  const booklet = tallyBooklet(record);
  const table = new Map<string, OutcomeSuccess>();
  for (const block of questionBlocks(record)) {
    for (const row of questionRows(record, block, booklet)) {
      if (!row.outcome || row.state === 'unkeyed' || row.state === 'cancelled') continue;
      const id = `${block.lesson}\u0000${row.outcome.code}\u0000${row.outcome.description}`;
      const entry = table.get(id) ?? {
        ...row.outcome,
        lesson: block.lesson,
        questions: 0,
        correct: 0,
        rate: 0,
      };
      entry.questions += 1;
      if (row.state === 'correct') entry.correct += 1;
      entry.rate = Math.round((100 * entry.correct) / entry.questions);
      table.set(id, entry);
    }
  }
  return [...table.values()];
}
