import { useMemo } from 'react';
import { Badge, Button } from '@shell/ui';
import {
  lessonParts,
  useEngine,
  useMinuteOfDay,
  useStoredTimetable,
  useTimetablePeople,
  type TodayLesson,
} from '../api/timetable-reading';

interface TodayLessonsProps {
  classId: number | undefined;
  branchId: number | undefined;
  chosen: TodayLesson | null;
  onChoose: (lesson: TodayLesson) => void;
}

/** Today's lessons of the chosen branch, read from the stored timetable through the engine. */
export function TodayLessons({ classId, branchId, chosen, onChoose }: TodayLessonsProps) {
  const wanted = classId !== undefined && branchId !== undefined;
  const timetable = useStoredTimetable(wanted);
  const engine = useEngine(wanted && Boolean(timetable.data));
  const minute = useMinuteOfDay();
  const lessons = useMemo(() => {
    if (!engine || !timetable.data || !wanted) return [];
    try {
      const day = engine.stored.weekday(new Date());
      return engine.stored.sectionLessons(timetable.data, String(classId), String(branchId), day);
    } catch {
      return [];
    }
  }, [engine, timetable.data, wanted, classId, branchId]);
  const people = useTimetablePeople(lessons.length > 0);
  const nowPeriod = useMemo(() => {
    if (!engine || !timetable.data || lessons.length === 0) return null;
    try {
      return engine.stored.periodAt(timetable.data, minute);
    } catch {
      return null;
    }
  }, [engine, timetable.data, lessons.length, minute]);
  if (lessons.length === 0) return null;
  const named: TodayLesson[] = lessons.map((lesson) => ({
    ...lesson,
    teachers: lesson.teacherIds.map((id) => people.data?.get(id) ?? '').filter(Boolean),
  }));
  return (
    <section
      aria-labelledby="today-lessons"
      className="flex flex-col gap-2 rounded-md border border-app-border p-3"
    >
      <h2 id="today-lessons" className="text-sm font-semibold">
        Bugünün dersleri
      </h2>
      <p className="text-xs text-app-muted">Derse dokunun: tarih bugüne alınır ve öğrenci listesi gelir.</p>
      <div className="flex flex-wrap gap-2">
        {named.map((lesson) => (
          <Button
            key={lesson.period}
            variant={chosen?.period === lesson.period ? 'primary' : 'outline'}
            size="sm"
            aria-pressed={chosen?.period === lesson.period}
            onClick={() => onChoose(lesson)}
          >
            {lessonParts(lesson).join(' ')}
            {nowPeriod === lesson.period ? (
              <Badge tone="success" className="ml-2">
                Şimdi
              </Badge>
            ) : null}
          </Button>
        ))}
      </div>
    </section>
  );
}
