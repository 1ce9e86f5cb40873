// A small stored timetable for the generator's tests: four branches of one
// class, eight periods on five days, a shared lesson between the first two
// branches and a split lesson in the third.

type Row = Record<string, unknown>;

export function testDocument(): { document: Record<string, unknown>; directory: Record<string, unknown> } {
  const subjects = ['Matematik', 'Türkçe', 'Fizik', 'Kimya', 'Tarih'];
  const hours = [6, 6, 5, 5, 4];
  const plans: Record<string, Row[]> = {};
  const timetables: Row[] = [];
  const sections: { key: string; name: string }[] = [];
  for (let s = 0; s < 4; s += 1) {
    const key = `c1-${s + 1}`;
    sections.push({ key, name: `9. Sınıf / ${'ABCD'[s]}` });
    const rows: Row[] = subjects.map((subject, k) => ({
      id: `p${k + 1}`,
      subject,
      teacherId: `t${((s * 2 + k) % 10) + 1}`,
      weeklyHours: hours[k],
      maxPerDay: 2,
      block: true,
    }));
    if (s < 2) {
      rows.push({
        id: 'p6',
        subject: 'Beden Eğitimi',
        teacherId: 't11',
        weeklyHours: 2,
        maxPerDay: 2,
        block: true,
        sharedId: 's1',
      });
    }
    if (s === 2) {
      rows.push({
        id: 'p7',
        subject: 'Almanca / Fransızca',
        teacherId: 't12',
        weeklyHours: 2,
        maxPerDay: 1,
        block: false,
        groups: [
          { subject: 'Almanca', teacherId: 't12' },
          { subject: 'Fransızca', teacherId: 't13' },
        ],
      });
    }
    plans[key] = rows;
    timetables.push({ classId: 'c1', section: String(s + 1), schedule: [] });
  }
  const classHours = Array.from({ length: 8 }, (_, p) => {
    const start = 8 * 60 + 30 + p * 50;
    const hhmm = (m: number) =>
      `${String(Math.floor(m / 60)).padStart(2, '0')}:${String(m % 60).padStart(2, '0')}`;
    return { startTime: hhmm(start), endTime: hhmm(start + 40) };
  });
  const teachers = Array.from({ length: 13 }, (_, t) => ({
    id: `t${t + 1}`,
    name: `Öğretmen ${t + 1}`,
    active: true,
  }));
  return {
    document: {
      settings: { classHours, workDays: [0, 1, 2, 3, 4], plans },
      timetables,
      teacher_settings: {
        t1: {
          unavailable: [
            [4, 0],
            [4, 1],
          ],
          maxDaily: 4,
          weeklyHours: 0,
          consecutiveLessons: 0,
        },
      },
    },
    directory: { teachers, sections },
  };
}
