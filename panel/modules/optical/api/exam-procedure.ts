import { transliterate } from './dat-lessons';
import type { AnswerKeyEntry } from './exam-scoring';
import type { Gain } from './answer-key';

export type ExamSource = 'dat-fmt' | 'optical';

/** A sheet image already uploaded: its display address and the path later calls name. */
export interface SheetReference {
  uri?: string;
  path?: string;
  [field: string]: unknown;
}

/** The wizard's one record. */
export interface ProcedureForm {
  exam_type: ExamSource | '';
  name: string;
  form_id: number | '';
  dat_file: File | null;
  fmt_file: File | null;
  opticalForms: SheetReference[];
  answer_key_and_achievements: AnswerKeyEntry[];
  correct_delete_count: string;
  /** How a DAT exam is scored ("lgs", "yks" or none); a form carries its own. */
  score_type: '' | 'lgs' | 'yks';
}

export const EMPTY_FORM: ProcedureForm = {
  exam_type: 'dat-fmt',
  name: '',
  form_id: '',
  dat_file: null,
  fmt_file: null,
  opticalForms: [],
  answer_key_and_achievements: [],
  correct_delete_count: '4',
  score_type: 'lgs',
};

export type StepId = 'type' | 'info' | 'scan' | 'answer-key' | 'finish';
export type FieldErrors = Partial<Record<string, string>>;

/** The messages of a step's check; an empty object lets the wizard move on. */
export function stepErrors(step: StepId, form: ProcedureForm): FieldErrors {
  const errors: FieldErrors = {};
  if (step === 'type' && !form.exam_type) errors.exam_type = 'Lütfen sınav okuma tipini belirtin';
  if (step === 'info') {
    if (!form.name.trim()) errors.name = 'Lütfen sınav adını belirtin';
    if (form.exam_type === 'optical') {
      if (form.form_id === '') errors.form_id = 'Lütfen sınav formunu seçin';
    } else {
      if (!form.dat_file) errors.dat_file = 'Lütfen dat dosyası seçin';
      if (!form.fmt_file) errors.fmt_file = 'Lütfen fmt dosyası seçin';
    }
  }
  if (step === 'scan' && form.exam_type === 'optical' && form.opticalForms.length === 0)
    errors.opticalForms = 'Lütfen en az 1 optik yükleyin.';
  if (step === 'answer-key' && form.exam_type === 'optical') {
    if (form.answer_key_and_achievements.length === 0)
      errors.answer_key_and_achievements = 'Lütfen cevap anahtarını doldurun.';
    else if (form.answer_key_and_achievements.some((e) => !e.booklet))
      errors.answer_key_and_achievements = 'Kitapçık türü boş olamaz.';
    if (!form.correct_delete_count) errors.correct_delete_count = 'Lütfen bu alanı doldurun.';
  }
  return errors;
}

/** The number after ".." in a block's first field label; 0 when it is not a positive number. */
export function questionCount(fieldLabels: readonly string[] | undefined): number {
  const after = (fieldLabels?.[0] ?? '').split('..')[1];
  const count = Math.trunc(Number(after));
  return Number.isFinite(count) && count > 0 ? count : 0;
}

const entryHas = (entry: AnswerKeyEntry, booklet: string, question: string) =>
  entry.booklet === booklet && Object.hasOwn(entry.answer_key_and_achievements ?? {}, question);

/** The letter of a question under a booklet, or "". */
export function letterOf(list: readonly AnswerKeyEntry[], booklet: string, question: string): string {
  const entry = list.find((e) => entryHas(e, booklet, question));
  return entry ? String(entry.answer_key_and_achievements?.[question] ?? '') : '';
}

export function gainOf(list: readonly AnswerKeyEntry[], booklet: string, question: string): number {
  const entry = list.find((e) => entryHas(e, booklet, question));
  return Number(entry?.answer_key_and_achievements?.gains ?? 0) || 0;
}

/** A new letter appends, the marked letter again removes the entry, another replaces the letter. */
export function chooseLetter(
  list: readonly AnswerKeyEntry[],
  booklet: string,
  question: string,
  letter: string,
): AnswerKeyEntry[] {
  const at = list.findIndex((e) => entryHas(e, booklet, question));
  if (at < 0) return [...list, { booklet, answer_key_and_achievements: { [question]: letter, gains: 0 } }];
  if (list[at]!.answer_key_and_achievements?.[question] === letter) return list.filter((_, i) => i !== at);
  return list.map((e, i) =>
    i === at
      ? { ...e, answer_key_and_achievements: { ...e.answer_key_and_achievements, [question]: letter } }
      : e,
  );
}

export function chooseGain(
  list: readonly AnswerKeyEntry[],
  booklet: string,
  question: string,
  gain: number,
): AnswerKeyEntry[] {
  return list.map((e) =>
    entryHas(e, booklet, question)
      ? { ...e, answer_key_and_achievements: { ...e.answer_key_and_achievements, gains: gain } }
      : e,
  );
}

/**
 * Another booklet as a reordering of one already keyed: `order[n - 1]` is the source booklet's
 * question asked as question n of the target. The target's entries of the block are replaced; the
 * letters and outcomes come from the source.
 */
export function permutedBooklet(
  list: readonly AnswerKeyEntry[],
  block: string,
  from: string,
  to: string,
  order: readonly number[],
): AnswerKeyEntry[] {
  const isBlock = (question: string) => new RegExp(`^${block}\\d+$`).test(question);
  const kept = list.filter(
    (e) => !(e.booklet === to && Object.keys(e.answer_key_and_achievements ?? {}).some(isBlock)),
  );
  const derived: AnswerKeyEntry[] = [];
  order.forEach((source, i) => {
    const question = `${block}${source}`;
    const letter = letterOf(list, from, question);
    if (!letter) return;
    derived.push({
      booklet: to,
      answer_key_and_achievements: { [`${block}${i + 1}`]: letter, gains: gainOf(list, from, question) },
    });
  });
  return [...kept, ...derived];
}

/**
 * A question order typed as numbers separated by commas or spaces: every source question once,
 * within 1..count. Answers the order or a Turkish message.
 */
export function parseOrder(text: string, count: number): number[] | string {
  const numbers = text
    .split(/[\s,;]+/)
    .filter((part) => part !== '')
    .map(Number);
  if (numbers.length !== count) return `${count} soru numarası girin (şu an ${numbers.length}).`;
  if (numbers.some((n) => !Number.isInteger(n) || n < 1 || n > count))
    return `Soru numaraları 1 ile ${count} arasında olmalı.`;
  if (new Set(numbers).size !== count) return 'Her soru numarası bir kez yazılmalı.';
  return numbers;
}

const lower = (text: string) => transliterate(text.toLocaleLowerCase('tr'));

/** The learning outcomes of a wizard block, in the outcome list's order. */
export function blockGains(blockKey: string, gains: readonly Gain[]): Gain[] {
  const rewritten =
    blockKey === 'fenbilimleri'
      ? 'fen bilgisi'
      : blockKey === 'sosyalbilgiler'
        ? 'sosyal bilgiler'
        : blockKey;
  const text = lower(rewritten);
  const related: Record<string, readonly string[]> = {
    'sosyal bilgiler': ['sosyoloji', 'cagdas', 'cografya', 'tarih', 'din', 'felsefe', 'psikoloji', 'inkilap'],
    turkce: ['edebiyat'],
    matematik: ['mantik'],
    'fen bilgisi': ['fizik', 'kimya', 'biyoloji'],
  };
  return gains.filter((gain) => {
    const lesson = lower(String(gain.lesson ?? ''));
    return lesson.includes(text) || (related[text] ?? []).some((word) => lesson.includes(word));
  });
}

export const wizardGainLabel = (gain: Gain) =>
  `${gain.gain_code ?? ''} - ${gain.gain_description ?? ''}${gain.code ?? ''}`;

const TURKISH_LETTERS = /[ğĞıİşŞçÇüÜöÖ]/g;

/** The QR text the mobile reader scans: Turkish letters as \uXXXX before serialising. */
export function qrPayload(fields: {
  company: string;
  name: string;
  surname: string;
  company_id: unknown;
  uniqueKey: string;
  webQrSocketId: string;
}): string {
  const escape = (value: unknown) =>
    typeof value === 'string'
      ? value.replace(TURKISH_LETTERS, (letter) => `\\u${letter.charCodeAt(0).toString(16).padStart(4, '0')}`)
      : value;
  return JSON.stringify(Object.fromEntries(Object.entries(fields).map(([k, v]) => [k, escape(v)])));
}

/** The upload's percentage, kept within 0–100 whatever the browser reports. */
export function uploadPercent(loaded: number, total: number | undefined): number {
  const percent = Math.round((loaded * 100) / (total && total > 0 ? total : Math.max(loaded, 1)));
  return Math.min(100, Math.max(0, percent));
}

export interface FirstSheet {
  answeredCount?: number;
  tc?: string;
  student?: { name_lastname?: string } | null;
  multiMarked?: number;
  overlay?: string;
}

/** The note under the first-sheet check. */
export function firstSheetNote(sheet: FirstSheet): { tone: 'warning' | 'success'; text: string } {
  if ((sheet.multiMarked ?? 0) > 2)
    return {
      tone: 'warning',
      text: 'Birçok soruda birden fazla baloncuk okundu — hizalama tutmuyor olabilir. Devam etmeden formu kontrol edin.',
    };
  if ((sheet.answeredCount ?? 0) < 5)
    return {
      tone: 'warning',
      text: 'Çok az cevap okundu. Doğru formu seçtiğinizden ve optiğin düzgün tarandığından emin olun.',
    };
  return { tone: 'success', text: 'Okuma temiz görünüyor. Sınavı başlatabilirsiniz.' };
}
