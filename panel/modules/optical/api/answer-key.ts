import type { AnswerKeyEntry } from './exam-scoring';

/** A learning outcome as the OMR service lists it; numbers are taken as text. */
export interface Gain {
  id: number;
  lesson?: string;
  gain_code?: string;
  gain_description?: string;
  code?: string;
  name?: string;
}

export interface KeyRow {
  /** Position of the entry in the whole list. */
  index: number;
  question: string;
  number: number;
  letter: string;
  gains: number;
  cancelled: boolean;
}

/** The question key of an entry: its one member other than `gains`. */
export function questionOf(entry: AnswerKeyEntry): string | undefined {
  return Object.keys(entry.answer_key_and_achievements ?? {}).find((k) => k !== 'gains');
}

/** The distinct booklets in order of appearance, "A", "B", "C" when there are none. */
export function bookletChoices(list: readonly AnswerKeyEntry[]): string[] {
  const seen: string[] = [];
  for (const entry of list) if (entry.booklet && !seen.includes(entry.booklet)) seen.push(entry.booklet);
  return seen.length > 0 ? seen : ['A', 'B', 'C'];
}

export const firstBooklet = (choices: readonly string[]) =>
  choices.includes('A') ? 'A' : (choices[0] ?? 'A');

/** The distinct lesson prefixes: question keys with their digits removed. */
export function lessonChoices(list: readonly AnswerKeyEntry[]): string[] {
  const seen: string[] = [];
  for (const entry of list) {
    const lesson = questionOf(entry)?.replace(/\d+/g, '');
    if (lesson && !seen.includes(lesson)) seen.push(lesson);
  }
  return seen;
}

/** The rows of one lesson and booklet, by question number. */
export function keyRows(list: readonly AnswerKeyEntry[], lesson: string, booklet: string): KeyRow[] {
  const rows: KeyRow[] = [];
  list.forEach((entry, index) => {
    if (entry.booklet !== booklet) return;
    const question = questionOf(entry);
    if (!question || !question.startsWith(lesson)) return;
    const inner = entry.answer_key_and_achievements ?? {};
    rows.push({
      index,
      question,
      number: Number(question.slice(lesson.length).replace(/\D+/g, '')) || 0,
      letter: String(inner[question] ?? ''),
      gains: Number(inner.gains ?? 0) || 0,
      cancelled: entry.cancelled === true,
    });
  });
  return rows.sort((a, b) => a.number - b.number);
}

const strip = (text: string) =>
  text
    .toLocaleLowerCase('tr')
    .normalize('NFD')
    .replace(/[\u0300-\u036f]/g, '')
    .replaceAll('ı', 'i');

const RELATED: Record<string, readonly string[]> = {
  sosyal: ['sosyoloji', 'tarih', 'cografya', 'cagdas', 'din', 'felsefe', 'psikoloji', 'inkilap'],
  fen: ['fizik', 'kimya', 'biyoloji', 'fen bilimleri'],
  turkce: ['turkce', 'edebiyat', 'dil'],
  matematik: ['matematik', 'mantik', 'geometri'],
  din: ['din kulturu', 'din bilgisi', 'ahlak', 'islam'],
};

/** The outcomes offered for a lesson of the answer-key page. */
export function lessonGains(lesson: string, gains: readonly Gain[]): Gain[] {
  const short = lesson.toLocaleLowerCase('tr');
  const wanted =
    short === 'dinkulturu'
      ? 'din'
      : short === 'fenbilimleri'
        ? 'fen'
        : short === 'sosyalbilgiler'
          ? 'sosyal'
          : short;
  return gains.filter((gain) => {
    const area = strip(String(gain.lesson ?? '').split('.')[0] ?? '');
    if (area.includes(wanted)) return true;
    return (RELATED[wanted] ?? []).some((word) => area.includes(word));
  });
}

export const gainLabel = (gain: Gain) => `${gain.gain_code ?? ''} - ${gain.gain_description ?? ''}`;

/** The entry at `index` with its outcome replaced (0 clears it). */
export function withGain(list: readonly AnswerKeyEntry[], index: number, gain: number): AnswerKeyEntry[] {
  return list.map((entry, i) =>
    i === index
      ? { ...entry, answer_key_and_achievements: { ...entry.answer_key_and_achievements, gains: gain } }
      : entry,
  );
}

/** The entry at `index` with its letter corrected, its outcome kept. */
export function withLetter(list: readonly AnswerKeyEntry[], index: number, letter: string): AnswerKeyEntry[] {
  return list.map((entry, i) => {
    if (i !== index) return entry;
    const question = questionOf(entry);
    if (!question) return entry;
    return {
      ...entry,
      answer_key_and_achievements: { ...entry.answer_key_and_achievements, [question]: letter },
    };
  });
}

/** The entry at `index` cancelled (scored by the exam type's rule) or taken back into the count. */
export function withCancelled(
  list: readonly AnswerKeyEntry[],
  index: number,
  cancelled: boolean,
): AnswerKeyEntry[] {
  return list.map((entry, i) => {
    if (i !== index) return entry;
    const { cancelled: _old, ...rest } = entry;
    return cancelled ? { ...rest, cancelled: true } : rest;
  });
}
