/**
 * Lesson blocks and the answer key of a parsed DAT file. The OMR service names a DAT row's marks
 * with a C++ port of these rules (omr/src/omr/dat.cpp); both run omr/tests/vectors/lesson-blocks.json.
 */
import type { AnswerKeyEntry } from './exam-scoring';

export interface DatParseResult {
  datResult?: Record<string, unknown>[];
  fmtResult?: { fmt?: { values?: unknown }[] };
}

export interface DatLessonBlock {
  key: string;
  label: string;
  fieldLabels: string[];
  bubbleValues: string;
}

export const LESSONS = [
  { name: 'Türkçe', key: 'turkce' },
  { name: 'Matematik', key: 'matematik' },
  { name: 'Fen Bilimleri', key: 'fenbilimleri' },
  { name: 'Din Kültürü', key: 'dinkulturu' },
  { name: 'Sosyal Bilgiler', key: 'sosyalbilgiler' },
  { name: 'İngilizce', key: 'ingilizce' },
] as const;

export const BOOKLET_TYPES = ['Tek Kitapçık', 'A', 'B', 'C', 'D', 'E', 'F'] as const;

const TURKISH: Record<string, string> = {
  ç: 'c',
  Ç: 'C',
  ğ: 'g',
  Ğ: 'G',
  ı: 'i',
  İ: 'I',
  ö: 'o',
  Ö: 'O',
  ş: 's',
  Ş: 'S',
  ü: 'u',
  Ü: 'U',
};

export const transliterate = (text: string) => text.replace(/[çÇğĞıİöÖşŞüÜ]/g, (c) => TURKISH[c] ?? c);
const lowerAscii = (text: string) => transliterate(text.toLocaleLowerCase('tr'));
const normalised = (text: string) => lowerAscii(text.trim()).replace(/\s+/g, ' ');
const text = (value: unknown) => (typeof value === 'string' ? value : '');

/** Edit distance; `same` decides when two characters count as equal. */
export function levenshtein(
  a: string,
  b: string,
  same: (x: string, y: string) => boolean = (x, y) => x === y,
) {
  const x = [...a];
  const y = [...b];
  let row = Array.from({ length: y.length + 1 }, (_, j) => j);
  for (let i = 1; i <= x.length; i += 1) {
    const next = [i];
    for (let j = 1; j <= y.length; j += 1)
      next[j] = Math.min(row[j]! + 1, next[j - 1]! + 1, row[j - 1]! + (same(x[i - 1]!, y[j - 1]!) ? 0 : 1));
    row = next;
  }
  return row[y.length]!;
}

function baseEqual(locale: string | undefined) {
  let collator: Intl.Collator | undefined;
  try {
    collator = new Intl.Collator(locale, { sensitivity: 'base' });
  } catch {
    collator = undefined;
  }
  return (x: string, y: string) => (collator ? collator.compare(x, y) === 0 : x === y);
}

/** The first lesson one of whose words occurs in the column name. */
function lessonByWord(column: string) {
  const haystack = lowerAscii(column);
  return LESSONS.find((lesson) => lesson.name.split(' ').some((word) => haystack.includes(lowerAscii(word))));
}

/** The lesson blocks of a DAT file: its first row's columns that name a lesson, or nearly do. */
export function datLessonBlocks(parsed: DatParseResult, locale?: string): DatLessonBlock[] {
  const first = parsed.datResult?.[0];
  if (!first || typeof first !== 'object') return [];
  const fmt = parsed.fmtResult?.fmt ?? [];
  const same = baseEqual(locale);
  const blocks: DatLessonBlock[] = [];
  Object.entries(first).forEach(([column, value], i) => {
    const bubbleValues = text(fmt[i + 1]?.values);
    const count = [...text(value)].length;
    const lesson = lessonByWord(column);
    if (lesson) {
      blocks.push({
        key: lesson.key,
        label: lesson.name,
        fieldLabels: [`${lesson.key}1..${count}`],
        bubbleValues,
      });
      return;
    }
    let best: { name: string; distance: number } | undefined;
    for (const candidate of LESSONS) {
      const distance = levenshtein(column, candidate.name, same);
      if (!best || distance < best.distance) best = { name: candidate.name, distance };
    }
    if (best && best.distance <= 4)
      blocks.push({
        key: column,
        label: best.name,
        fieldLabels: [`${lowerAscii(column)}1..${count}`],
        bubbleValues,
      });
  });
  return blocks;
}

const bookletOf = (row: Record<string, unknown>) =>
  text(row['kitapçık türü']).trim() || text(row['kitapçık']).trim();

/** A row without a student, with a known booklet and at least one lesson's answers. */
export function isAnswerKeyRow(row: Record<string, unknown>) {
  if (['adı soyadı', 'adı', 'soyadı'].some((name) => text(row[name]).trim() !== '')) return false;
  const booklet = bookletOf(row).toLocaleLowerCase('tr');
  if (!booklet || !BOOKLET_TYPES.some((type) => type.toLocaleLowerCase('tr') === booklet)) return false;
  return LESSONS.some((lesson) => {
    const value = text(row[lesson.name.toLocaleLowerCase('tr')]).trim();
    return value !== '' && !/\s/.test(value);
  });
}

/** The answer key a DAT file carries in its key rows; empty without lesson blocks. */
export function datAnswerKey(parsed: DatParseResult, locale?: string): AnswerKeyEntry[] {
  if (datLessonBlocks(parsed, locale).length === 0) return [];
  const entries: AnswerKeyEntry[] = [];
  for (const row of parsed.datResult ?? []) {
    if (!row || typeof row !== 'object' || !isAnswerKeyRow(row)) continue;
    const booklet = bookletOf(row);
    for (const [column, value] of Object.entries(row)) {
      if (!lessonByWord(column)) continue;
      const wanted = normalised(column);
      let chosen: { key: string; distance: number } | undefined;
      for (const lesson of LESSONS) {
        const own = normalised(lesson.name);
        if (own.includes(wanted) || wanted.includes(own)) chosen = { key: lesson.key, distance: 0 };
        else {
          const distance = levenshtein(own, wanted);
          if (!chosen || distance < chosen.distance) chosen = { key: lesson.key, distance };
        }
      }
      if (!chosen || chosen.distance > 2) continue;
      [...text(value)].forEach((letter, j) => {
        if (letter === ' ' || letter === '') return;
        entries.push({
          booklet,
          answer_key_and_achievements: { [`${chosen.key}${j + 1}`]: letter, gains: 0 },
        });
      });
    }
  }
  return entries;
}
