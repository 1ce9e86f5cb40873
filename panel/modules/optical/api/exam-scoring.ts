/**
 * Scoring of one read optical sheet from its raw marks and the exam's answer key. The OMR service
 * ranks with a C++ port of this (omr/src/omr/scoring.cpp); both run omr/tests/vectors/scoring.json.
 */

export interface AnswerKeyEntry {
  booklet?: string;
  answer_key_and_achievements?: Record<string, unknown>;
  /** A question taken back after the exam: correct for everyone on "lgs", left out of the count otherwise. */
  cancelled?: boolean;
}

export interface FieldBlock {
  type?: string;
  fieldLabels?: string[];
  coefficient?: unknown;
}

export interface ResultRecord {
  result?: Record<string, unknown>;
  answer_key?: AnswerKeyEntry[];
  correct_delete_count?: string | number | null;
  omr_forms?: { exam_type?: string; template_json?: { fieldBlocks?: Record<string, FieldBlock> } } | null;
  [field: string]: unknown;
}

export interface LessonResult {
  name: string;
  coefficient: number;
  correct: { count: number };
  incorrect: { count: number };
  blank: { count: number };
  net: number;
}

export interface SheetScore {
  gainsResultList: LessonResult[];
  totalCorrect: number;
  totalIncorrect: number;
  totalBlank: number;
  totalNet: number;
  booklet: string | null;
  bookletSource: 'read' | 'single' | 'best-match' | 'unknown';
}

const COEFFICIENTS: Record<string, [lgs: number, other: number]> = {
  turkce: [4.348, 3.3],
  matematik: [4.2538, 3.3],
  fenbilimleri: [4.123, 3.4],
  dinkulturu: [1.899, 1.899],
  ingilizce: [1.5075, 1.5075],
  sosyalbilgiler: [1.666, 3.4],
};

/** How much of a correct answer one wrong answer cancels: 1/v, or 0 when no value (or 0) is set. */
export function wrongAnswerFactor(value: unknown): number {
  if (value === null || value === undefined || value === '' || value === '0' || value === 0) return 0;
  const number = Number(value);
  return Number.isFinite(number) && number !== 0 ? 1 / number : 0;
}

// Booklet texts are few ("A", "B", …) and Turkish upper-casing is slow: remember each once.
const normalizedBooklets = new Map<string, string>();

export function normalizeBooklet(booklet: unknown): string {
  const text = String(booklet ?? '');
  let normalized = normalizedBooklets.get(text);
  if (normalized === undefined) {
    normalized = text.trim().replaceAll('_', ' ').toLocaleUpperCase('tr');
    if (normalizedBooklets.size < 1000) normalizedBooklets.set(text, normalized);
  }
  return normalized;
}

type QuestionBlock = { prefix: string; lesson: string; coefficient: unknown };
const blocksOfTemplate = new WeakMap<object, QuestionBlock[]>();

function questionBlocks(record: ResultRecord): QuestionBlock[] {
  const blocks = record.omr_forms?.template_json?.fieldBlocks ?? {};
  const cached = blocksOfTemplate.get(blocks);
  if (cached) return cached;
  const built = Object.entries(blocks)
    .filter(([, block]) => block?.type === 'question_area')
    .map(([key, block]) => {
      const label = block.fieldLabels?.[0];
      const prefix = label === undefined ? '' : (label.split('1..')[0] ?? '');
      const lesson =
        label === undefined ? key.replace(/_block\d*$/, '') : label.replace(/\d+(\.\.\d+)?$/, '');
      return { prefix, lesson, coefficient: block.coefficient };
    });
  blocksOfTemplate.set(blocks, built);
  return built;
}

interface BookletKey {
  /** Question key → letter, the first entry of the booklet winning. */
  letters: Map<string, string>;
  /** The keyed questions, in the key's order, for finding those the sheet lacks. */
  questions: string[];
  /** Questions whose (first) entry is cancelled. */
  cancelled: Set<string>;
}

// Sheets of one exam share their key object, so a booklet's lookup is built once per key, not per sheet.
const bookletKeys = new WeakMap<readonly AnswerKeyEntry[], Map<string, BookletKey>>();

function bookletKey(answerKey: readonly AnswerKeyEntry[], booklet: string): BookletKey {
  let perKey = bookletKeys.get(answerKey);
  if (!perKey) {
    perKey = new Map();
    bookletKeys.set(answerKey, perKey);
  }
  const wanted = normalizeBooklet(booklet);
  const cached = perKey.get(wanted);
  if (cached) return cached;
  const letters = new Map<string, string>();
  const questions: string[] = [];
  const cancelled = new Set<string>();
  for (const entry of answerKey) {
    if (normalizeBooklet(entry.booklet) !== wanted || !entry.answer_key_and_achievements) continue;
    for (const question of Object.keys(entry.answer_key_and_achievements)) {
      if (question === 'gains') continue;
      if (!letters.has(question)) {
        letters.set(question, String(entry.answer_key_and_achievements[question] ?? ''));
        questions.push(question);
        if (entry.cancelled === true) cancelled.add(question);
      }
    }
  }
  const built = { letters, questions, cancelled };
  perKey.set(wanted, built);
  return built;
}

function scoreAgainst(record: ResultRecord, booklet: string): Omit<SheetScore, 'booklet' | 'bookletSource'> {
  const key = bookletKey(record.answer_key ?? [], booklet);
  const factor = wrongAnswerFactor(record.correct_delete_count);
  const lgs = record.omr_forms?.exam_type === 'lgs';
  const marks = Object.entries(record.result ?? {});
  const gainsResultList = questionBlocks(record).map(({ prefix, lesson, coefficient }) => {
    let correct = 0;
    let wrong = 0;
    let blank = 0;
    if (prefix) {
      for (const [question, read] of marks) {
        if (!question.includes(prefix)) continue;
        const letter = key.letters.get(question);
        if (letter === undefined) continue;
        if (key.cancelled.has(question)) {
          if (lgs) correct += 1;
          continue;
        }
        const mark = String(read ?? '').trim();
        if (mark === '') blank += 1;
        else if (mark === letter) correct += 1;
        else wrong += 1;
      }
      // A keyed question the sheet does not carry at all counts as wrong.
      for (const question of key.questions) {
        if (!question.includes(prefix)) continue;
        if (record.result && Object.hasOwn(record.result, question)) continue;
        if (key.cancelled.has(question)) correct += lgs ? 1 : 0;
        else wrong += 1;
      }
    }
    const own = typeof coefficient === 'number' && Number.isFinite(coefficient) ? coefficient : undefined;
    const table = COEFFICIENTS[lesson];
    return {
      name: prefix,
      coefficient: own ?? (table ? table[lgs ? 0 : 1] : 1),
      correct: { count: correct },
      incorrect: { count: wrong },
      blank: { count: blank },
      net: correct - wrong * factor,
    };
  });
  const sum = (pick: (lesson: LessonResult) => number) =>
    gainsResultList.reduce((total, l) => total + pick(l), 0);
  const totalCorrect = sum((l) => l.correct.count);
  const totalIncorrect = sum((l) => l.incorrect.count);
  return {
    gainsResultList,
    totalCorrect,
    totalIncorrect,
    totalBlank: sum((l) => l.blank.count),
    totalNet: totalCorrect - totalIncorrect * factor,
  };
}

const distinctBooklets = new WeakMap<readonly AnswerKeyEntry[], string[]>();

/** The key's booklets in order of first appearance, compared normalised; once per key object. */
function keyBooklets(answerKey: readonly AnswerKeyEntry[]): string[] {
  const cached = distinctBooklets.get(answerKey);
  if (cached) return cached;
  const booklets: string[] = [];
  const seen = new Set<string>();
  for (const entry of answerKey) {
    if (!entry.booklet) continue;
    const normalized = normalizeBooklet(entry.booklet);
    if (seen.has(normalized)) continue;
    seen.add(normalized);
    booklets.push(entry.booklet);
  }
  distinctBooklets.set(answerKey, booklets);
  return booklets;
}

/** Scores the sheet against the booklet it marked, the only one, the best of several, or its own mark. */
export function scoreSheet(record: ResultRecord): SheetScore {
  const booklets = keyBooklets(record.answer_key ?? []);
  const marked = String(record.result?.kitapcik1 ?? '');
  const read = marked.trim()
    ? booklets.find((b) => normalizeBooklet(b) === normalizeBooklet(marked))
    : undefined;
  if (read) return { ...scoreAgainst(record, read), booklet: read, bookletSource: 'read' };
  if (booklets.length === 1)
    return { ...scoreAgainst(record, booklets[0]!), booklet: booklets[0]!, bookletSource: 'single' };
  if (booklets.length > 1) {
    let best = { ...scoreAgainst(record, booklets[0]!), booklet: booklets[0]! };
    for (const booklet of booklets.slice(1)) {
      const scored = scoreAgainst(record, booklet);
      // Nets are sums of thirds and quarters: a difference below 1e-9 is rounding, not a better fit.
      if (scored.totalNet > best.totalNet + 1e-9) best = { ...scored, booklet };
    }
    return { ...best, bookletSource: 'best-match' };
  }
  return {
    ...scoreAgainst(record, marked.trim() ? marked : 'Tek Kitapçık'),
    booklet: null,
    bookletSource: 'unknown',
  };
}

/** The score of lesson results: 194.78 or 100 plus Σ net × coefficient for "lgs" and "yks"; 0 for other types. */
export function lessonsScore(lessons: readonly LessonResult[], examType: unknown): number {
  const base = examType === 'lgs' ? 194.78 : examType === 'yks' ? 100 : null;
  if (base === null) return 0;
  return lessons.reduce(
    (total, lesson) =>
      lesson.net === 0 || lesson.coefficient === 0 ? total : total + lesson.net * lesson.coefficient,
    base,
  );
}

export const sheetScore = (record: ResultRecord) =>
  lessonsScore(scoreSheet(record).gainsResultList, record.omr_forms?.exam_type);

/** The name coded on a sheet: `adisoyadi1` to `adisoyadi30`, a blank box as a space, spaces collapsed. */
export function readName(record: ResultRecord): string {
  const result = record.result ?? {};
  let name = '';
  for (let i = 1; i <= 30; i++) {
    const box = Object.hasOwn(result, `adisoyadi${i}`) ? result[`adisoyadi${i}`] : undefined;
    const letter = typeof box === 'string' ? box.trim() : '';
    name += letter === '' ? ' ' : letter;
  }
  return name.replace(/\s+/g, ' ').trim();
}

/** The boxes 1 to 20 joined as they were read, for the matching details. */
export function rawReadName(record: ResultRecord): string {
  const result = record.result ?? {};
  let name = '';
  for (let i = 1; i <= 20; i++) {
    const box = Object.hasOwn(result, `adisoyadi${i}`) ? result[`adisoyadi${i}`] : undefined;
    if (typeof box === 'string') name += box;
  }
  return name;
}

const ASCII_CAPITALS: Record<string, string> = { Ç: 'C', Ğ: 'G', İ: 'I', Ö: 'O', Ş: 'S', Ü: 'U' };

/** Turkish upper case, the six Turkish capitals as ASCII, only A–Z and 0–9 kept. */
export const normalizeName = (name: string) =>
  name
    .toLocaleUpperCase('tr')
    .replace(/[ÇĞİÖŞÜ]/g, (letter) => ASCII_CAPITALS[letter] ?? letter)
    .replace(/[^A-Z0-9]/g, '');

/** How well a read name fits a student's name, 0 to 1 (the OMR service matches with the same rule). */
export function nameSimilarity(read: string, student: string): number {
  const a = normalizeName(read);
  const b = normalizeName(student);
  if (!a || !b) return 0;
  let position = 0;
  let matches = 0;
  let inOrder = 0;
  let ordered = true;
  for (const letter of a) {
    const found = b.indexOf(letter, position);
    if (found < 0) {
      ordered = false;
      continue;
    }
    matches++;
    if (ordered && found === position) inOrder++;
    else ordered = false;
    position = found + 1;
  }
  return (
    (0.6 * matches) / a.length +
    0.2 * (Math.min(a.length, b.length) / Math.max(a.length, b.length)) +
    (0.2 * inOrder) / a.length
  );
}

export interface StudentOption {
  id: number;
  name_lastname?: string | null;
}

/** Up to three students whose name fits the sheet's read name by more than 0.35, best first. */
export function suggestions<S extends StudentOption>(
  record: ResultRecord,
  students: readonly S[],
): { student: S; similarity: number }[] {
  const name = readName(record);
  if (!name || students.length === 0) return [];
  return students
    .map((student) => ({ student, similarity: nameSimilarity(name, student.name_lastname ?? '') }))
    .filter((s) => s.similarity > 0.35)
    .sort((x, y) => y.similarity - x.similarity)
    .slice(0, 3);
}
