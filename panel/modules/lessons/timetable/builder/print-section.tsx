import { useEffect, useState } from 'react';
import { formatDate } from '@shell/format';
import { PrintArea, useInstitutionPrintInfo, usePrintArea } from '@shell/platform/print-area';
import { Button } from '@shell/ui';
import type { ViewSlot } from '@shell/engine';
import { cellAt, dayName, planOf, sectionKeys, settingsOf, shownDays, shownPeriods } from '../api/document-view';
import type { BuilderSession } from './use-builder-session';

type Group = 'branch' | 'teacher' | 'room';
interface Job {
  group: Group;
  ids: string[];
  title: string;
}

interface Props {
  session: BuilderSession;
  branch: string;
  teacherId: string | null;
  roomId: string | null;
}

const fileName = (name: string) => name.replace(/\s+/g, '_');

/** "2025-2026 EĞİTİM - ÖĞRETİM YILI" from the active period's name. */
export function schoolYearHeading(periodName: string): string {
  const years = /\d{4}\s*-\s*\d{4}/.exec(periodName)?.[0].replace(/\s+/g, '');
  const base = years ?? periodName.trim();
  return `${base ? `${base} ` : ''}EĞİTİM - ÖĞRETİM YILI`;
}

export function PrintSection({ session, branch, teacherId, roomId }: Props) {
  const { model, engine } = session;
  const [job, setJob] = useState<Job | null>(null);
  const { ref, print } = usePrintArea({ landscape: true, documentTitle: job?.title });

  // Printing follows the render of the chosen pages; they are dropped again afterwards.
  useEffect(() => {
    if (!job) return;
    print();
    const done = setTimeout(() => setJob(null), 0);
    return () => clearTimeout(done);
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [job]);

  const stored = session.branches.map((b) => b.key).filter((key) => sectionKeys(model).includes(key));
  const statuses = engine.planStatuses(session.source, stored);
  const branches = stored.filter((key) => (statuses[key]?.placed ?? 0) > 0 || hasLessons(session, key));
  const teachers = engine
    .teacherLoads(session.source)
    .filter((load) => load.taughtSlots > 0)
    .map((load) => load.teacherId)
    .sort((a, b) => session.teacherName(a).localeCompare(session.teacherName(b), 'tr'));
  const rooms = settingsOf(model).rooms;
  const usedRooms = engine
    .roomUse(model)
    .filter((use) => use.usedSlots > 0)
    .map((use) => use.roomId);
  const roomName = (id: string) => rooms.find((r) => r.id === id)?.name ?? `Kayıtsız derslik (#${id})`;

  if (branches.length === 0)
    return <p className="text-sm">Yazdırılacak program yok: henüz hiçbir şubeye ders yerleştirilmedi.</p>;

  return (
    <section aria-labelledby="tt-print" className="flex flex-col gap-3">
      <h3 id="tt-print" className="font-semibold">
        Yazdır
      </h3>
      <p className="text-sm text-app-muted">
        Çıktı, ekrandaki (kaydedilmemiş olsa da) güncel programdan alınır. Yazdırma penceresinde “PDF olarak kaydet”
        seçilebilir.
      </p>
      <div className="flex flex-col gap-2">
        <p className="text-sm font-medium">Şube programı</p>
        <div className="flex flex-wrap gap-2">
          <Button
            size="sm"
            variant="outline"
            disabled={!branches.includes(branch)}
            onClick={() =>
              setJob({ group: 'branch', ids: [branch], title: `Ders_Programı_${fileName(session.branchName(branch))}` })
            }
          >
            Seçili Şubeyi Yazdır
          </Button>
          <Button
            size="sm"
            variant="outline"
            onClick={() => setJob({ group: 'branch', ids: branches, title: 'Ders_Programı_Bütün_Şubeler' })}
          >
            Bütün Şubeleri Yazdır ({branches.length} sayfa)
          </Button>
        </div>
        <p className="text-sm font-medium">Öğretmen programı</p>
        <div className="flex flex-wrap gap-2">
          <Button
            size="sm"
            variant="outline"
            disabled={!teacherId || !teachers.includes(teacherId)}
            onClick={() =>
              teacherId &&
              setJob({ group: 'teacher', ids: [teacherId], title: `Ders_Programı_${fileName(session.teacherName(teacherId))}` })
            }
          >
            Seçili Öğretmeni Yazdır
          </Button>
          <Button
            size="sm"
            variant="outline"
            disabled={teachers.length === 0}
            onClick={() => setJob({ group: 'teacher', ids: teachers, title: 'Ders_Programı_Bütün_Öğretmenler' })}
          >
            Bütün Öğretmenleri Yazdır ({teachers.length} sayfa)
          </Button>
        </div>
        {rooms.length > 0 ? (
          <>
            <p className="text-sm font-medium">Derslik programı</p>
            {usedRooms.length === 0 ? (
              <p className="text-sm text-app-muted">Dersliklere yerleşmiş ders yok: derslik, plan satırında seçilir.</p>
            ) : (
              <div className="flex flex-wrap gap-2">
                <Button
                  size="sm"
                  variant="outline"
                  disabled={!roomId || !usedRooms.includes(roomId)}
                  onClick={() =>
                    roomId && setJob({ group: 'room', ids: [roomId], title: `Derslik_Programı_${fileName(roomName(roomId))}` })
                  }
                >
                  Seçili Dersliği Yazdır
                </Button>
                <Button
                  size="sm"
                  variant="outline"
                  onClick={() => setJob({ group: 'room', ids: usedRooms, title: 'Derslik_Programı_Bütün_Derslikler' })}
                >
                  Bütün Derslikleri Yazdır ({usedRooms.length} sayfa)
                </Button>
              </div>
            )}
          </>
        ) : null}
      </div>
      <PrintArea ref={ref}>{job ? <PrintPages session={session} job={job} roomName={roomName} /> : null}</PrintArea>
    </section>
  );
}

function hasLessons(session: BuilderSession, key: string) {
  return shownDays(session.model, [key]).some((day) =>
    Array.from({ length: shownPeriods(session.model, [key]) }, (_, p) => cellAt(session.model, key, day, p)).some(Boolean),
  );
}

function PrintPages({ session, job, roomName }: { session: BuilderSession; job: Job; roomName: (id: string) => string }) {
  const info = useInstitutionPrintInfo();
  const { model, engine } = session;
  const settings = settingsOf(model);
  const heading = (
    <div className="mb-3 text-center">
      <p className="font-semibold">{schoolYearHeading(session.schoolYear)}</p>
      <p className="font-semibold">{(info.name ?? '').toLocaleUpperCase('tr')}</p>
    </div>
  );
  const header = (p: number) => (
    <th key={p} className="border border-zinc-500 p-1">
      {p + 1}. Ders
      {settings.classHours[p] ? (
        <span className="block font-normal">
          {settings.classHours[p]!.startTime} - {settings.classHours[p]!.endTime}
        </span>
      ) : null}
    </th>
  );
  const today = formatDate(new Date());
  const weekTable = (days: number[], periods: number, cell: (day: number, period: number) => React.ReactNode) => (
    <table className="w-full border-collapse text-xs">
      <thead>
        <tr>
          <th className="border border-zinc-500 p-1" />
          {Array.from({ length: periods }, (_, p) => header(p))}
        </tr>
      </thead>
      <tbody>
        {days.map((day) => (
          <tr key={day}>
            <th className="border border-zinc-500 p-1 text-left">{dayName(day)}</th>
            {Array.from({ length: periods }, (_, p) => (
              <td key={p} className="h-12 border border-zinc-500 p-1 align-top">
                {cell(day, p)}
              </td>
            ))}
          </tr>
        ))}
      </tbody>
    </table>
  );
  const page = (id: string, title: string, body: React.ReactNode, index: number) => (
    <article key={id} data-print-page="" className={index > 0 ? '[break-before:page]' : ''}>
      {heading}
      <div className="mb-2 flex justify-between">
        <h2 className="text-base font-bold">{title}</h2>
        <span>{today}</span>
      </div>
      {body}
    </article>
  );

  const weekOf = (slots: ViewSlot[]) => {
    const at = new Map(slots.map((s) => [`${s.day}:${s.period}`, s.lessons]));
    const days = [...new Set([...settings.workDays, ...slots.filter((s) => s.lessons.length).map((s) => s.day)])].sort();
    const periods = Math.max(settings.classHours.length, ...slots.filter((s) => s.lessons.length).map((s) => s.period + 1));
    const total = slots.filter((s) => s.lessons.length > 0).length;
    return { at, days, periods, total };
  };

  if (job.group === 'branch')
    return (
      <>
        {job.ids.map((key, index) => {
          const rooms = new Map(settings.rooms.map((r) => [r.id, r.name]));
          const plan = planOf(model, key);
          const roomOf = (subject: string, teacher: string) =>
            plan.find((r) => engine.normalForm(r.subject) === engine.normalForm(subject) && (r.teacherId ?? '') === teacher)?.roomId;
          const body = (
            <>
              <div className="flex gap-4">
                <div className="flex-1">
                  {weekTable(shownDays(model, [key]), shownPeriods(model, [key]), (day, p) => {
                    const cell = cellAt(model, key, day, p);
                    if (!cell) return null;
                    const parts = cell.groups?.length ? cell.groups : [cell];
                    const room = roomOf(cell.subject, cell.teacher);
                    return (
                      <>
                        {parts.map((part, i) => (
                          <span key={i} className="block">
                            <strong>{part.subject}</strong> {part.teacher ? session.teacherName(part.teacher) : ''}
                          </span>
                        ))}
                        {room ? <span className="block">{rooms.get(room)}</span> : null}
                      </>
                    );
                  })}
                </div>
                <table className="h-fit border-collapse text-xs">
                  <thead>
                    <tr>
                      <th className="border border-zinc-500 p-1 text-left">Dersler</th>
                      <th className="border border-zinc-500 p-1">Saat</th>
                    </tr>
                  </thead>
                  <tbody>
                    {plan.map((row) => (
                      <tr key={row.id}>
                        <td className="border border-zinc-500 p-1">
                          {row.subject}
                          {row.teacherId ? ` (${session.teacherName(row.teacherId)})` : ''}
                        </td>
                        <td className="border border-zinc-500 p-1 text-center">{row.weeklyHours}</td>
                      </tr>
                    ))}
                  </tbody>
                </table>
              </div>
              <div className="mt-8 flex justify-around [break-inside:avoid]">
                {['Sınıf Öğretmeni', 'Müdür Yardımcısı', 'Okul Müdürü'].map((label) => (
                  <div key={label} className="flex w-48 flex-col items-center gap-1 border border-zinc-500 p-2">
                    <span className="font-bold">{label}</span>
                    <span className="h-10" />
                    <span>İmza</span>
                  </div>
                ))}
              </div>
            </>
          );
          return page(key, `${session.branchName(key)} Sınıfı Haftalık Ders Programı`, body, index);
        })}
      </>
    );

  return (
    <>
      {job.ids.map((id, index) => {
        const week = weekOf(job.group === 'teacher' ? engine.teacherWeek(session.source, id) : engine.roomWeek(session.source, id));
        const body = (
          <>
            {weekTable(week.days, week.periods, (day, p) =>
              (week.at.get(`${day}:${p}`) ?? []).map((lesson, i) => (
                <span key={i} className="block">
                  <span className="block">{lesson.sections.map(session.branchName).join(' + ')}</span>
                  <strong>{lesson.subject}</strong>
                  {job.group === 'teacher' && lesson.roomId ? <span className="block">{roomName(lesson.roomId)}</span> : null}
                  {job.group === 'room' ? (
                    <span className="block">{lesson.teacherIds.map(session.teacherName).join(', ')}</span>
                  ) : null}
                </span>
              )),
            )}
            <p className="mt-3">
              {job.group === 'teacher'
                ? `Haftalık toplam: ${week.total} ders saati`
                : `Haftalık toplam: ${week.total} ders saati dolu`}
            </p>
          </>
        );
        const title =
          job.group === 'teacher'
            ? `${session.teacherName(id)} Haftalık Ders Programı`
            : `${roomName(id)} Haftalık Derslik Programı`;
        return page(id, title, body, index);
      })}
    </>
  );
}
