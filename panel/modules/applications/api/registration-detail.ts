import { formatDateAs } from '@shell/format';
import { lessonsScore, scoreSheet, type ResultRecord } from '@modules/optical';
import type { Registration } from './registration-types';

export const DETAIL_TABS = [
  { name: 'detail', label: 'Kayıt Detayları' },
  { name: 'payments', label: 'Ödemeler' },
  { name: 'invoices', label: 'Faturalar' },
  { name: 'notes', label: 'Notlar' },
  { name: 'documents', label: 'Dokümanlar' },
  { name: 'participation-days', label: 'Katılım Günleri' },
  { name: 'exam-analysis', label: 'Sınav Analizi' },
  { name: 'packages', label: 'Paketler' },
] as const;

export type DetailTab = (typeof DETAIL_TABS)[number]['name'];

/** The tabs a company sees: lesson packages only for specialized academies. */
export function detailTabs(isAcademy: boolean) {
  return DETAIL_TABS.filter((tab) => tab.name !== 'packages' || isAcademy);
}

export function isDetailTab(name: string | undefined, isAcademy: boolean): name is DetailTab {
  return detailTabs(isAcademy).some((tab) => tab.name === name);
}

/** "Ödenen Yüzde": paid × 100 ÷ fee with two decimals; "0.00%" when nothing is paid or the fee is 0 or absent. */
export function paidPercent(paid: unknown, fee: unknown): string {
  const paidNumber = Number(paid);
  const quotient = (paidNumber * 100) / Number(fee);
  if (!paidNumber || !Number.isFinite(quotient)) return '0.00%';
  return `${(Math.round(quotient * 100 + Number.EPSILON) / 100).toFixed(2)}%`;
}

export interface DetailRow {
  label: string;
  value: string;
}

const text = (value: unknown) => (value === null || value === undefined ? '' : String(value));

/**
 * The label/value rows of the details card and the printout; optional rows are left out when empty.
 * The printout leaves out the first instalment date and shows phones as stored.
 */
export function detailRows(
  record: Registration,
  phone: (value: unknown) => string,
  forPrint = false,
): DetailRow[] {
  const method = record.payment_method;
  const methodName = method && typeof method === 'object' ? text(method.name) : '';
  const monthly = text(record.monthly_date);
  const rows: [string, string, boolean][] = [
    ['Dönemi', text(record.period?.name), true],
    ['Okulu', text(record.scholl), true],
    ['Sınıfı', text(record.classes?.name), true],
    ['Şube', text(record.classes_branch?.name), true],
    ['Adı Soyadı', text(record.name_lastname), false],
    ['T.C. Kimlik Numarası', text(record.identity), false],
    ['Öğrenci İletişim Numarası', forPrint ? text(record.phone) : phone(record.phone), false],
    ['Öğrenci Email Adresi', text(record.email), false],
    ['Doğum Tarihi', record.date_of_birth ? formatDateAs(record.date_of_birth, 'date') : '', false],
    ['Veli Adı Soyadı', text(record.parent_name_lastname), true],
    ['Veli T.C. Kimlik Numarası', text(record.parent_identity), true],
    ['Veli İletişim Numarası', forPrint ? text(record.parent_phone) : phone(record.parent_phone), true],
    ['Veli Email Adresi', text(record.parent_email), true],
    ['Adres', text(record.address), false],
    ['Düzenli Ödeme Günü', monthly && monthly !== '0' ? `Her Ayın ${monthly}. Günü` : '', true],
    [
      'İlk Taksit Ödeme Tarihi',
      record.first_installment_date ? formatDateAs(record.first_installment_date, 'date') : '',
      true,
    ],
    ['Tercih Edilen Ödeme Yöntemi', methodName, true],
    ['Taksit Sayısı', text(record.registration_installment?.number_of_installments), true],
  ];
  return rows
    .filter(
      ([label, value, optional]) =>
        !(optional && value === '') && !(forPrint && label === 'İlk Taksit Ödeme Tarihi'),
    )
    .map(([label, value]) => ({ label, value }));
}

/** The weekdays of a participation answer: the first element's days, 1 to 7 only. */
export function participationDays(answer: unknown): number[] {
  const first = Array.isArray(answer) ? (answer[0] as { days?: unknown } | undefined) : undefined;
  if (!first || !Array.isArray(first.days)) return [];
  return first.days.map(Number).filter((day) => Number.isInteger(day) && day >= 1 && day <= 7);
}

/** The segments of a documents folder path, empty ones dropped. */
export function folderSegments(directory: string): string[] {
  return directory.split('/').filter(Boolean);
}

/** The folder one level down from the current one. */
export function childFolder(directory: string, name: string): string {
  return directory ? `${directory}/${name}` : name;
}

export interface AnalysisSection {
  title: string;
  bullets: string[];
  paragraphs: string[];
}

/** Sections of the analysis text: split before every "<number>." followed by white space. */
export function analysisSections(text: string): AnalysisSection[] {
  return text
    .split(/\d+\.\s/)
    .map((piece) => piece.trim())
    .filter(Boolean)
    .map((piece) => {
      const lines = piece.split('\n');
      const titleIndex = lines.findIndex((line) => line.trim() !== '');
      const title = (lines[titleIndex] ?? '').replace(':', '').trim();
      const section: AnalysisSection = { title, bullets: [], paragraphs: [] };
      for (const line of lines.slice(titleIndex + 1)) {
        const trimmed = line.trim();
        if (!trimmed) continue;
        if (trimmed.startsWith('-')) section.bullets.push(trimmed.slice(1).trim());
        else section.paragraphs.push(trimmed);
      }
      return section;
    });
}

export interface SubjectStat {
  subject: string;
  total: number;
  correct: number;
  incorrect: number;
  blank: number;
  successRate: number;
  averageScore: number;
}

export interface ExamRow {
  name?: string;
  exam_code?: string;
  created_at?: string;
  score: number;
  examType: string;
}

export interface ExamAnalysisSummary {
  subjects: SubjectStat[];
  averageSuccess: number;
  averageScore: string;
  recent: ExamRow[];
}

/**
 * Figures of the analysis tab from the student's scored exams: per-subject sums (a missing subject adds 0 to
 * the average), the mean success and score, and the last ten exams newest first.
 */
export function examAnalysisSummary(exams: readonly ResultRecord[]): ExamAnalysisSummary {
  const scored = exams.map((exam) => ({ exam, lessons: scoreSheet(exam).gainsResultList }));
  const bySubject = new Map<string, { correct: number; incorrect: number; blank: number; net: number }>();
  for (const { lessons } of scored) {
    for (const lesson of lessons) {
      const stat = bySubject.get(lesson.name) ?? { correct: 0, incorrect: 0, blank: 0, net: 0 };
      stat.correct += lesson.correct.count;
      stat.incorrect += lesson.incorrect.count;
      stat.blank += lesson.blank.count;
      stat.net += lesson.net;
      bySubject.set(lesson.name, stat);
    }
  }
  const subjects = [...bySubject].map(([subject, stat]) => {
    const total = stat.correct + stat.incorrect + stat.blank;
    return {
      subject,
      total,
      correct: stat.correct,
      incorrect: stat.incorrect,
      blank: stat.blank,
      successRate: total === 0 ? 0 : Math.round((stat.correct / total) * 100),
      averageScore: Math.round((stat.net / scored.length) * 100) / 100,
    };
  });
  const scores = scored.map(({ exam, lessons }) => lessonsScore(lessons, exam.omr_forms?.exam_type));
  const mean = (values: number[]) => values.reduce((a, b) => a + b, 0) / values.length;
  return {
    subjects,
    averageSuccess: subjects.length ? Math.round(mean(subjects.map((s) => s.successRate))) : 0,
    averageScore: scores.length ? mean(scores).toFixed(2) : '0.00',
    recent: scored
      .map(({ exam }, index) => {
        const meta = (exam.exam ?? {}) as { name?: string; exam_code?: string };
        return {
          name: meta.name ?? (exam.name as string | undefined),
          exam_code: meta.exam_code ?? (exam.exam_code as string | undefined),
          created_at: exam.created_at as string | undefined,
          score: scores[index]!,
          examType: String(exam.omr_forms?.exam_type ?? '').toLocaleUpperCase('tr'),
        };
      })
      .slice(-10)
      .reverse(),
  };
}
