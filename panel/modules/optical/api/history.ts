import { formatDate } from '@shell/format';
import { scoreSheet, sheetScore } from './exam-scoring';
import type { ReportRecord } from './reports';
import { lessonNameOf } from './sheet-report';

export interface HistoryLesson {
  key: string;
  name: string;
  correct: number;
  incorrect: number;
  net: number;
}

export interface HistoryEntry {
  record: ReportRecord;
  date: string;
  lessons: HistoryLesson[];
  totalNet: number;
  score: number;
}

export interface HistoryView {
  entries: HistoryEntry[];
  /** Every lesson found in any result, in order of first appearance. */
  lessons: { key: string; name: string }[];
  /** One point per result: the read date, each lesson's net (0 where a result lacks it) and the total. */
  netPoints: Record<string, string | number>[];
  scorePoints: { date: string; score: number }[];
}

export const TOTAL_NET_KEY = '__total';

/** A student's results oldest first (the service answers newest first), each scored. */
export function historyView(answer: readonly ReportRecord[]): HistoryView {
  const entries = [...answer].reverse().map((record): HistoryEntry => {
    const score = scoreSheet(record);
    return {
      record,
      date: formatDate(record.created_at),
      lessons: score.gainsResultList.map((lesson) => ({
        key: lesson.name,
        name: lessonNameOf(lesson.name, record),
        correct: lesson.correct.count,
        incorrect: lesson.incorrect.count,
        net: lesson.net,
      })),
      totalNet: score.totalNet,
      score: sheetScore(record),
    };
  });
  const lessons: { key: string; name: string }[] = [];
  for (const entry of entries)
    for (const lesson of entry.lessons)
      if (!lessons.some((known) => known.key === lesson.key))
        lessons.push({ key: lesson.key, name: lesson.name });
  return {
    entries,
    lessons,
    netPoints: entries.map((entry) => {
      const point: Record<string, string | number> = { date: entry.date, [TOTAL_NET_KEY]: entry.totalNet };
      for (const lesson of lessons)
        point[lesson.key] = entry.lessons.find((l) => l.key === lesson.key)?.net ?? 0;
      return point;
    }),
    scorePoints: entries.map((entry) => ({ date: entry.date, score: entry.score })),
  };
}

/** `student` of the address when it is a positive integer; null otherwise. */
export function studentParam(value: string | null): number | null {
  return value !== null && /^[1-9]\d*$/.test(value) && Number.isSafeInteger(Number(value))
    ? Number(value)
    : null;
}
