import { useEffect, useState } from 'react';
import { useQuery } from '@tanstack/react-query';
import { apiClient } from '@shell/api';
import { loadTimetableEngine, type StoredLesson, type TimetableEngine } from '@shell/engine';
import { useCompanyScope } from '@shell/session';
import { lessonKeys } from './keys';

/** The stored weekly timetable; anything that is not an object means none yet. */
export function useStoredTimetable(enabled: boolean) {
  const { companyId } = useCompanyScope();
  return useQuery({
    queryKey: lessonKeys.timetable(companyId),
    queryFn: async ({ signal }) => {
      const body = (
        await apiClient.get<unknown>('/timetable/list-new', { params: { company_id: companyId }, signal })
      ).data;
      return body && typeof body === 'object' && !Array.isArray(body)
        ? (body as Record<string, unknown>)
        : null;
    },
    enabled,
    staleTime: 300_000,
    retry: false,
    meta: { silent: true },
  });
}

interface Person {
  id?: number | string;
  name?: string;
  surname?: string;
  name_lastname?: string;
}

/** The timetable's teacher names, by teacher id. */
export function useTimetablePeople(enabled: boolean) {
  const { companyId } = useCompanyScope();
  return useQuery({
    queryKey: lessonKeys.timetablePeople(companyId),
    queryFn: async ({ signal }) => {
      const body = (
        await apiClient.get<unknown>('/timetable/people', { params: { company_id: companyId }, signal })
      ).data;
      const rows = Array.isArray(body) ? (body as Person[]) : [];
      const names = new Map<string, string>();
      for (const row of rows) {
        const name = row.name_lastname ?? [row.name, row.surname].filter(Boolean).join(' ');
        if (row.id !== undefined) names.set(String(row.id), name);
      }
      return names;
    },
    enabled,
    staleTime: 300_000,
    retry: false,
    meta: { silent: true },
  });
}

export function useEngine(enabled: boolean) {
  const [engine, setEngine] = useState<TimetableEngine | null>(null);
  useEffect(() => {
    if (!enabled || engine) return;
    let live = true;
    loadTimetableEngine()
      .then((loaded) => live && setEngine(loaded))
      .catch(() => undefined);
    return () => {
      live = false;
    };
  }, [enabled, engine]);
  return engine;
}

/** The minute of the day now, re-read every minute. */
export function useMinuteOfDay(): number {
  const read = () => {
    const now = new Date();
    return now.getHours() * 60 + now.getMinutes();
  };
  const [minute, setMinute] = useState(read);
  useEffect(() => {
    const timer = window.setInterval(() => setMinute(read()), 60_000);
    return () => window.clearInterval(timer);
  }, []);
  return minute;
}

export interface TodayLesson extends StoredLesson {
  teachers: string[];
}

const clock = (minute: number | null) =>
  minute === null
    ? null
    : `${String(Math.floor(minute / 60)).padStart(2, '0')}:${String(minute % 60).padStart(2, '0')}`;

/** "1. ders · 08:30 – 09:10 · Matematik · Ayşe Yılmaz" and its parts. */
export function lessonParts(lesson: TodayLesson): string[] {
  const start = clock(lesson.start);
  const end = clock(lesson.end);
  return [
    `${lesson.period + 1}. ders`,
    ...(start && end ? [`${start} – ${end}`] : []),
    lesson.subject || '—',
    ...(lesson.teachers.length ? [lesson.teachers.join(', ')] : []),
  ];
}
