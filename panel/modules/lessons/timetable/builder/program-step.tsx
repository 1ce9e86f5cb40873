import type { Finding, SectionSlot, ViewSlot } from '@shell/engine';
import { Tabs, TabsContent, TabsList, TabsTrigger } from '@shell/ui';
import { cellAt, dayName, sectionKeys, settingsOf, shownDays, shownPeriods, teacherSettingsOf } from '../api/document-view';
import { BranchChooser } from './branch-chooser';
import { BranchGrid, type Slot } from './branch-grid';
import { FindingsList } from './findings-list';
import { GenerationPanel } from './generation-panel';
import type { BuilderSession } from './use-builder-session';

export type ProgramView = 'branch' | 'teacher' | 'room' | 'overview';

interface Props {
  session: BuilderSession;
  view: ProgramView;
  onView: (view: ProgramView) => void;
  branch: string;
  onBranch: (key: string) => void;
  teacherId: string | null;
  onTeacher: (id: string) => void;
  roomId: string | null;
  onRoom: (id: string) => void;
  selected: Slot | null;
  onSelect: (slot: Slot | null) => void;
  highlight: SectionSlot[];
  announce: (text: string) => void;
  onBusy: (busy: boolean) => void;
  onOpenFinding: (finding: Finding, from: 'plan' | 'schedule') => void;
  onGoToPlans: () => void;
}

/** Ten colours picked by a hash of the subject's normal form. */
const COLOURS = [
  'bg-sky-200', 'bg-emerald-200', 'bg-amber-200', 'bg-rose-200', 'bg-violet-200',
  'bg-lime-200', 'bg-orange-200', 'bg-teal-200', 'bg-fuchsia-200', 'bg-indigo-200',
];
export function subjectColour(normal: string): string {
  let h = 0;
  for (const ch of normal) h = (Math.imul(h, 31) + ch.codePointAt(0)!) >>> 0;
  return COLOURS[h % 10]!;
}

export function ProgramStep(props: Props) {
  const { session, view } = props;
  const rooms = settingsOf(session.model).rooms;
  const branch = session.branches.find((b) => b.key === props.branch);
  return (
    <div className="flex flex-col gap-4">
      <GenerationPanel
        session={session}
        onBusy={props.onBusy}
        onOpenBranch={(key) => {
          props.onBranch(key);
          props.onView('branch');
        }}
        onOpenFinding={(f) => props.onOpenFinding(f, 'plan')}
        onGoToPlans={props.onGoToPlans}
      />
      <Tabs value={view} onValueChange={(v) => props.onView(v as ProgramView)}>
        <TabsList aria-label="Program görünümü">
          <TabsTrigger value="branch">Şube görünümü</TabsTrigger>
          <TabsTrigger value="teacher">Öğretmen görünümü</TabsTrigger>
          {rooms.length > 0 ? <TabsTrigger value="room">Derslik görünümü</TabsTrigger> : null}
          <TabsTrigger value="overview">Genel bakış</TabsTrigger>
        </TabsList>
        <TabsContent value="branch" className="flex flex-col gap-3">
          {branch ? (
            <>
              <BranchChooser session={session} value={props.branch} onChange={props.onBranch} />
              <BranchGrid
                session={session}
                branch={props.branch}
                selected={props.selected}
                onSelect={props.onSelect}
                highlight={props.highlight}
                announce={props.announce}
              />
            </>
          ) : (
            <p className="text-sm">Önce sınıf ve şube tanımlayın</p>
          )}
        </TabsContent>
        <TabsContent value="teacher">
          <select
            aria-label="Öğretmen"
            className="mb-2 rounded border border-app-border bg-transparent px-2 py-1 text-sm"
            value={props.teacherId ?? ''}
            onChange={(e) => props.onTeacher(e.target.value)}
          >
            <option value="">Öğretmen seçin</option>
            {session.teachers.map((t) => (
              <option key={t.id} value={t.id}>
                {t.name}
              </option>
            ))}
          </select>
          <p className="mb-2 text-xs text-app-muted">
            Taralı hücreler öğretmenin uygun olmadığı saatlerdir. Kırmızı çerçeve aynı saatte birden çok ders (çakışma)
            demektir; ortak ders birden çok şubeyle tek derstir, çakışma sayılmaz. Düzenlemek için derse tıklayın.
          </p>
          {props.teacherId ? (
            <WeekTable
              session={session}
              slots={session.engine.teacherWeek(session.source, props.teacherId)}
              unavailable={new Set(teacherSettingsOf(session.model, props.teacherId).unavailable.map(([d, p]) => `${d}:${p}`))}
              onOpen={(key, slot) => {
                props.onBranch(key);
                props.onSelect(slot);
                props.onView('branch');
              }}
            />
          ) : null}
        </TabsContent>
        {rooms.length > 0 ? (
          <TabsContent value="room">
            <select
              aria-label="Derslik"
              className="mb-2 rounded border border-app-border bg-transparent px-2 py-1 text-sm"
              value={props.roomId ?? ''}
              onChange={(e) => props.onRoom(e.target.value)}
            >
              <option value="">Derslik seçin</option>
              {rooms.map((r) => (
                <option key={r.id} value={r.id}>
                  {r.name}
                </option>
              ))}
            </select>
            <p className="mb-2 text-xs text-app-muted">
              Kırmızı çerçeve aynı saatte dersliğe birden çok ders konduğunu gösterir. Planda olmayan derslerin dersliği
              yoktur, burada görünmez. Düzenlemek için derse tıklayın.
            </p>
            {props.roomId ? (
              <WeekTable
                session={session}
                slots={session.engine.roomWeek(session.source, props.roomId)}
                unavailable={new Set()}
                onOpen={(key, slot) => {
                  props.onBranch(key);
                  props.onSelect(slot);
                  props.onView('branch');
                }}
              />
            ) : null}
          </TabsContent>
        ) : null}
        <TabsContent value="overview">
          <Overview
            session={session}
            onOpen={(key) => {
              props.onBranch(key);
              props.onView('branch');
            }}
          />
        </TabsContent>
      </Tabs>
      <FindingsList
        findings={session.scheduleFindings}
        staffReady={session.staffReady}
        onOpen={(f) => props.onOpenFinding(f, 'schedule')}
        branch={view === 'branch' && branch ? { key: branch.key, name: branch.name } : undefined}
      />
    </div>
  );
}

function WeekTable({
  session,
  slots,
  unavailable,
  onOpen,
}: {
  session: BuilderSession;
  slots: ViewSlot[];
  unavailable: Set<string>;
  onOpen: (section: string, slot: Slot) => void;
}) {
  const settings = settingsOf(session.model);
  const at = new Map(slots.map((s) => [`${s.day}:${s.period}`, s.lessons]));
  const days = [...new Set([...settings.workDays, ...slots.filter((s) => s.lessons.length).map((s) => s.day)])].sort();
  const periods = Math.max(settings.classHours.length, ...slots.filter((s) => s.lessons.length).map((s) => s.period + 1));
  return (
    <table className="border-collapse text-xs">
      <thead>
        <tr>
          <th />
          {Array.from({ length: periods }, (_, p) => (
            <th key={p} className="p-1">
              {p + 1}. ders
            </th>
          ))}
        </tr>
      </thead>
      <tbody>
        {days.map((day) => (
          <tr key={day}>
            <th className="p-1 text-left">{dayName(day)}</th>
            {Array.from({ length: periods }, (_, period) => {
              const lessons = at.get(`${day}:${period}`) ?? [];
              const off = unavailable.has(`${day}:${period}`);
              return (
                <td
                  key={period}
                  className={`h-12 w-24 border p-1 align-top ${lessons.length > 1 ? 'border-2 border-red-600' : 'border-app-border'} ${off ? '[background-image:repeating-linear-gradient(45deg,transparent,transparent_3px,rgba(0,0,0,.15)_3px,rgba(0,0,0,.15)_5px)]' : ''}`}
                >
                  {lessons.map((lesson, i) => (
                    <button
                      key={i}
                      type="button"
                      className="block text-left"
                      onClick={() => lesson.sections[0] && onOpen(lesson.sections[0], { day, period })}
                    >
                      <span className="font-medium">{lesson.subject}</span>
                      <span className="block text-app-muted">{lesson.sections.map(session.branchName).join(' + ')}</span>
                    </button>
                  ))}
                </td>
              );
            })}
          </tr>
        ))}
      </tbody>
    </table>
  );
}

function Overview({ session, onOpen }: { session: BuilderSession; onOpen: (key: string) => void }) {
  const { model, engine } = session;
  const errorCells = new Set(
    session.scheduleFindings
      .filter((f) => f.severity === 'error')
      .flatMap((f) => (f.cells ?? []).map((c) => `${c.section}@${c.day}:${c.period}`)),
  );
  const keys = sectionKeys(model);
  return (
    <div className="grid grid-cols-[repeat(auto-fill,minmax(12rem,1fr))] gap-3">
      {session.branches
        .filter((b) => keys.includes(b.key))
        .map((b) => {
          const days = shownDays(model, [b.key]);
          const periods = shownPeriods(model, [b.key]);
          return (
            <button key={b.key} type="button" className="flex flex-col gap-1 text-left" onClick={() => onOpen(b.key)}>
              <span className="text-xs font-medium">{b.name}</span>
              <span className="grid gap-px" style={{ gridTemplateColumns: `repeat(${periods}, 1fr)` }} aria-hidden="true">
                {days.flatMap((day) =>
                  Array.from({ length: periods }, (_, p) => {
                    const cell = cellAt(model, b.key, day, p);
                    const error = errorCells.has(`${b.key}@${day}:${p}`);
                    return (
                      <span
                        key={`${day}:${p}`}
                        className={`h-2 ${cell ? subjectColour(engine.normalForm(cell.subject)) : 'bg-zinc-100 dark:bg-zinc-800'} ${error ? 'outline outline-1 outline-red-600' : ''}`}
                      />
                    );
                  }),
                )}
              </span>
            </button>
          );
        })}
    </div>
  );
}
