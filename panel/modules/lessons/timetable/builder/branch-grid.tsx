import { useEffect, useMemo, useRef, useState } from 'react';
import { toast } from '@shell/api';
import { useConfirm } from '@shell/dialogs';
import { joinNames } from '@shell/engine/generator';
import type { Change, Drop, SectionSlot, SlotFeasibility } from '@shell/engine';
import { Button } from '@shell/ui';
import {
  cellAt,
  dayName,
  locksOf,
  planOf,
  sectionKeys,
  settingsOf,
  shownDays,
  shownPeriods,
  slotLabel,
  type GridCell,
} from '../api/document-view';
import { sectionAdding } from './plans-step';
import type { BuilderSession } from './use-builder-session';

export type Slot = { day: number; period: number };

interface Props {
  session: BuilderSession;
  branch: string;
  selected: Slot | null;
  onSelect: (slot: Slot | null) => void;
  highlight: SectionSlot[];
  /** Read out by screen readers: the result of a placement. */
  announce: (text: string) => void;
}

type Dragging = { kind: 'row'; rowId: string } | { kind: 'cell'; from: Slot };

/** What is dragged travels with the drag itself, so a drop never depends on when the page last drew. */
const DRAG_TYPE = 'application/x-kelvora-lesson';
function dragged(event: React.DragEvent): Dragging | null {
  try {
    const value = JSON.parse(event.dataTransfer.getData(DRAG_TYPE)) as Dragging;
    return value.kind === 'row' || value.kind === 'cell' ? value : null;
  } catch {
    return null;
  }
}
const carries = (event: React.DragEvent) => event.dataTransfer.types.includes(DRAG_TYPE);

const DROP_TEXT: Record<Drop, string> = {
  allowed: 'Buraya bırakılabilir',
  swaps: 'Bırakınca yer değiştirir',
  unchanged: 'Buraya bırakılabilir',
  refused: 'Buraya bırakılamaz',
};

const slotKey = (day: number, period: number) => `${day}:${period}`;

/** The text of a cell for people and screen readers. */
function cellText(session: BuilderSession, cell: GridCell | null, roomName?: string): string {
  if (!cell) return 'boş';
  if (cell.groups && cell.groups.length > 0)
    return cell.groups.map((g) => `${g.subject} (${g.teacher ? session.teacherName(g.teacher) : 'öğretmensiz'})`).join(' / ');
  return `${cell.subject}, ${cell.teacher ? session.teacherName(cell.teacher) : 'öğretmensiz'}${roomName ? `, ${roomName}` : ''}`;
}

export function BranchGrid({ session, branch, selected, onSelect, highlight, announce }: Props) {
  const { model, engine, directory } = session;
  const modelHandle = session.version.handle;
  const confirm = useConfirm();
  const settings = settingsOf(model);
  const days = shownDays(model, [branch]);
  const periods = shownPeriods(model, [branch]);
  const locks = locksOf(model, branch);
  const plan = planOf(model, branch);
  const exists = sectionKeys(model).includes(branch);
  const status = exists ? engine.planStatus(session.source, branch) : null;
  const rooms = new Map(settings.rooms.map((r) => [r.id, r.name]));
  const branchName = session.branchName(branch);
  const [dragging, setDragging] = useState<Dragging | null>(null);
  const [feasibility, setFeasibility] = useState<Map<string, SlotFeasibility>>(new Map());
  const [moving, setMoving] = useState<Slot | null>(null);
  const [focus, setFocus] = useState<Slot>(() => selected ?? { day: days[0] ?? 0, period: 0 });
  const grid = useRef<HTMLTableElement>(null);
  const tray = useRef<HTMLUListElement>(null);
  const handle = useRef<number | null>(null);

  const severity = useMemo(() => {
    const map = new Map<string, 'error' | 'warning'>();
    for (const f of session.scheduleFindings)
      for (const c of f.cells ?? [])
        if (c.section === branch && map.get(slotKey(c.day, c.period)) !== 'error') map.set(slotKey(c.day, c.period), f.severity);
    return map;
  }, [session.scheduleFindings, branch]);
  const highlighted = new Set(highlight.filter((c) => c.section === branch).map((c) => slotKey(c.day, c.period)));

  const [shownSelection, setShownSelection] = useState(selected);
  if (selected !== shownSelection) {
    setShownSelection(selected);
    if (selected) setFocus(selected);
  }
  const closeHandle = () => {
    if (handle.current !== null) engine.close(handle.current);
    handle.current = null;
  };
  useEffect(
    () => () => {
      if (handle.current !== null) engine.close(handle.current);
    },
    [engine],
  );

  const rowOf = (cell: GridCell | null) => {
    if (!cell) return undefined;
    const key = (s: string, t: string | null) => `${engine.normalForm(s)}|${t ?? ''}`;
    return plan.find((row) => key(row.subject, row.teacherId) === key(cell.subject, cell.teacher));
  };

  const startDrag = (what: Dragging) => {
    if (!session.staffReady) return;
    closeHandle();
    // The open model itself; a branch not in the timetable yet is added to a scratch version for the map.
    let source = session.source;
    const adding = sectionAdding(session, session.branches.find((b) => b.key === branch));
    if (adding.length > 0) {
      const scratch = engine.editOpen(source.handle, adding[0]!);
      if (scratch.modified) handle.current = scratch.handle;
      source = { handle: scratch.handle };
    }
    const slots =
      what.kind === 'row'
        ? engine.rowFeasibility(source, directory, branch, what.rowId)
        : engine.moveFeasibility(source, directory, { section: branch, ...what.from });
    setFeasibility(new Map(slots.map((s) => [slotKey(s.day, s.period), s])));
    setDragging(what);
  };
  const endDrag = () => {
    closeHandle();
    setDragging(null);
    setFeasibility(new Map());
  };

  const report = (answer: Change, refused: string, verb: 'değişti' | 'kilitlendi' | 'kilidi açıldı' = 'değişti') => {
    if (!answer.applied) {
      const text = answer.violations[0]?.message ?? refused;
      toast.warning(text);
      announce(text);
      return false;
    }
    const partners = [...new Set(answer.changed.map((c) => c.section).filter((s) => s !== branch))];
    const note = partners.length
      ? ` Ortak ders: ${joinNames(partners.map(session.branchName))} şubesinin programı da ${verb}.`
      : '';
    if (partners.length) toast.info(note.trim());
    return note;
  };

  const place = (rowId: string, at: Slot) => {
    const answer = session.change(
      (source) => engine.placeRow(source, directory, branch, at.day, at.period, rowId),
      sectionAdding(session, session.branches.find((b) => b.key === branch)),
    );
    const note = report(answer, 'Ders yerleştirilemedi.');
    if (note !== false) {
      const row = plan.find((r) => r.id === rowId);
      announce(`${row?.subject ?? 'Ders'} ${slotLabel(at.day, at.period)} saatine yerleştirildi.${note}`);
    }
  };
  const move = (from: Slot, to: Slot) => {
    const answer = session.change((source) =>
      engine.move(source, directory, { section: branch, ...from }, { section: branch, ...to }),
    );
    const note = report(answer, 'Ders taşınamadı.');
    if (note !== false) announce(`Ders ${slotLabel(to.day, to.period)} saatine taşındı.${note}`);
  };
  const clear = (at: Slot) => {
    if (!cellAt(model, branch, at.day, at.period)) return;
    const answer = session.change((source) => engine.clear(source, directory, branch, at.day, at.period));
    const note = report(answer, 'Hücre temizlenemedi.');
    if (note !== false) announce(`${slotLabel(at.day, at.period)} temizlendi.${note}`);
  };
  const toggleLock = (at: Slot) => {
    if (!exists) return;
    const before = sectionKeys(model).map((k) => locksOf(model, k).size);
    const version = session.edit({ action: 'toggleLock', section: branch, day: at.day, period: at.period });
    if (!version) return;
    const next = version.doc;
    const keys = sectionKeys(next);
    const partners = keys.filter((k, i) => k !== branch && locksOf(next, k).size !== before[i]);
    const locked = locksOf(next, branch).has(slotKey(at.day, at.period));
    const verb = locked ? 'kilitlendi' : 'kilidi açıldı';
    if (partners.length) toast.info(`Ortak ders: ${joinNames(partners.map(session.branchName))} şubesinin programı da ${verb}.`);
    announce(`${slotLabel(at.day, at.period)} ${locked ? 'kilitlendi' : 'kilidi açıldı'}.`);
  };

  const focusCell = (slot: Slot) => {
    setFocus(slot);
    grid.current?.querySelector<HTMLElement>(`[data-day="${slot.day}"][data-period="${slot.period}"]`)?.focus();
  };

  const onKey = (e: React.KeyboardEvent, at: Slot) => {
    const di = days.indexOf(at.day);
    const arrows: Record<string, Slot | undefined> = {
      ArrowUp: days[di - 1] !== undefined ? { day: days[di - 1]!, period: at.period } : undefined,
      ArrowDown: days[di + 1] !== undefined ? { day: days[di + 1]!, period: at.period } : undefined,
      ArrowLeft: at.period > 0 ? { day: at.day, period: at.period - 1 } : undefined,
      ArrowRight: at.period < periods - 1 ? { day: at.day, period: at.period + 1 } : undefined,
    };
    if (e.key in arrows) {
      e.preventDefault();
      const to = arrows[e.key];
      if (to) focusCell(to);
      return;
    }
    const filled = cellAt(model, branch, at.day, at.period) !== null;
    if (e.key === 'Delete' || e.key === 'Backspace') {
      e.preventDefault();
      clear(at);
    } else if (e.key === 'l' || e.key === 'L') {
      e.preventDefault();
      toggleLock(at);
    } else if (e.key === 'Escape' && moving) {
      setMoving(null);
      announce('Taşıma iptal edildi.');
    } else if (e.key === ' ' || e.key === 'Enter') {
      e.preventDefault();
      if (moving) {
        move(moving, at);
        setMoving(null);
      } else if (filled && e.key === ' ') {
        setMoving(at);
        onSelect(at);
        announce(`${slotLabel(at.day, at.period)} taşınıyor: ok tuşlarıyla hedefe gidip Boşluk'a basın, Escape iptal eder.`);
      } else {
        onSelect(at);
        if (!filled) tray.current?.querySelector<HTMLElement>('button')?.focus();
      }
    }
  };

  const selectedCell = selected ? cellAt(model, branch, selected.day, selected.period) : null;
  const selectedRow = rowOf(selectedCell);
  const reasons = useMemo(() => {
    if (!selected || !session.staffReady || !exists) return new Map<string, SlotFeasibility | undefined>();
    const source = { handle: modelHandle };
    return new Map(
      planOf(model, branch).map((row) => [
        row.id,
        engine.rowFeasibility(source, directory, branch, row.id).find(
          (s) => s.day === selected.day && s.period === selected.period,
        ),
      ]),
    );
  }, [selected, modelHandle, model, engine, directory, branch, exists, session.staffReady]);

  const partnerCells = new Set(
    [...feasibility.values()].flatMap((s) => (s.partners ?? []).map((p) => `${p.section}@${p.day}:${p.period}`)),
  );

  return (
    <div className="flex flex-col gap-3">
      <p className="text-xs text-app-muted" id="tt-grid-help">
        Klavye: ok tuşları hücre değiştirir, Delete temizler, L kilitler; dolu hücrede Boşluk taşımayı başlatır.
      </p>
      <div className="overflow-x-auto">
        <table
          ref={grid}
          role="grid"
          aria-label={`${branchName} haftalık programı`}
          aria-describedby="tt-grid-help"
          className="border-collapse text-xs"
        >
          <thead>
            <tr>
              <th scope="col" className="p-1" />
              {Array.from({ length: periods }, (_, p) => (
                <th key={p} scope="col" className="p-1 font-medium">
                  {p + 1}. ders
                  {settings.classHours[p] ? (
                    <span className="block text-app-muted">
                      {settings.classHours[p]!.startTime}–{settings.classHours[p]!.endTime}
                    </span>
                  ) : null}
                </th>
              ))}
            </tr>
          </thead>
          <tbody>
            {days.map((day) => (
              <tr key={day}>
                <th scope="row" className="p-1 text-left font-medium">
                  {dayName(day)}
                </th>
                {Array.from({ length: periods }, (_, period) => {
                  const at = { day, period };
                  const key = slotKey(day, period);
                  const cell = cellAt(model, branch, day, period);
                  const row = rowOf(cell);
                  const undefinedSlot = period >= settings.classHours.length
                    ? 'tanımsız saat'
                    : !settings.workDays.includes(day)
                      ? 'çalışılmayan gün'
                      : null;
                  const feasible = dragging ? feasibility.get(key) : undefined;
                  const isFocus = focus.day === day && focus.period === period;
                  const isSelected = selected?.day === day && selected.period === period;
                  const locked = locks.has(key);
                  const sev = severity.get(key);
                  const label = [
                    slotLabel(day, period),
                    cellText(session, cell, row?.roomId ? rooms.get(row.roomId) : undefined),
                    row?.sharedId ? 'ortak ders' : '',
                    locked ? 'kilitli' : '',
                    sev === 'error' ? 'hata var' : sev === 'warning' ? 'uyarı var' : '',
                    undefinedSlot ?? '',
                    feasible ? DROP_TEXT[feasible.drop] : '',
                  ]
                    .filter(Boolean)
                    .join(', ');
                  return (
                    <td
                      key={period}
                      role="gridcell"
                      tabIndex={isFocus ? 0 : -1}
                      data-day={day}
                      data-period={period}
                      aria-selected={isSelected}
                      aria-label={label}
                      title={feasible ? (feasible.reason ?? DROP_TEXT[feasible.drop]) : undefined}
                      draggable={cell !== null && !locked}
                      className={[
                        'h-14 w-24 min-w-24 cursor-pointer border border-app-border p-1 align-top outline-none focus:ring-2 focus:ring-primary',
                        undefinedSlot ? 'bg-zinc-100 dark:bg-zinc-800' : '',
                        isSelected ? 'ring-2 ring-primary' : '',
                        highlighted.has(key) ? 'bg-amber-100 dark:bg-amber-900' : '',
                        sev === 'error' ? 'border-red-500' : sev === 'warning' ? 'border-amber-500' : '',
                        moving && moving.day === day && moving.period === period ? 'opacity-50' : '',
                        feasible?.drop === 'refused' ? 'bg-red-50 dark:bg-red-950' : '',
                        feasible && feasible.drop !== 'refused' ? 'bg-emerald-50 dark:bg-emerald-950' : '',
                      ].join(' ')}
                      onClick={() => {
                        setFocus(at);
                        onSelect(isSelected ? null : at);
                      }}
                      onKeyDown={(e) => onKey(e, at)}
                      onDragStart={(e) => {
                        const what: Dragging = { kind: 'cell', from: at };
                        e.dataTransfer.setData(DRAG_TYPE, JSON.stringify(what));
                        e.dataTransfer.effectAllowed = 'move';
                        startDrag(what);
                      }}
                      onDragEnd={endDrag}
                      onDragOver={(e) => {
                        if (carries(e)) e.preventDefault();
                      }}
                      onDrop={(e) => {
                        e.preventDefault();
                        const what = dragged(e);
                        endDrag();
                        if (what?.kind === 'row') place(what.rowId, at);
                        else if (what?.kind === 'cell') move(what.from, at);
                      }}
                    >
                      {cell ? (
                        <div className="flex flex-col gap-0.5" aria-hidden="true">
                          <span className="font-medium">
                            {cell.groups?.length ? cell.groups.map((g) => g.subject).join(' / ') : cell.subject}
                            {row?.sharedId ? ' ⇄' : ''}
                            {locked ? ' 🔒' : ''}
                          </span>
                          <span className="text-app-muted">
                            {cell.groups?.length
                              ? cell.groups.map((g) => (g.teacher ? session.teacherName(g.teacher) : 'öğretmensiz')).join(' / ')
                              : cell.teacher
                                ? session.teacherName(cell.teacher)
                                : 'öğretmensiz'}
                          </span>
                          {row?.roomId ? <span className="text-app-muted">{rooms.get(row.roomId)}</span> : null}
                        </div>
                      ) : (
                        <span aria-hidden="true" className="text-app-muted">
                          {locked ? '🔒' : (undefinedSlot ?? '')}
                        </span>
                      )}
                      {feasible ? (
                        <span aria-hidden="true" className="block text-[10px]">
                          {DROP_TEXT[feasible.drop]}
                        </span>
                      ) : null}
                    </td>
                  );
                })}
              </tr>
            ))}
          </tbody>
        </table>
      </div>
      {partnerCells.size > 0 ? (
        <p className="text-xs text-app-muted">
          Değişecek ortak ders hücreleri:{' '}
          {[...partnerCells]
            .map((p) => {
              const [section, slot] = p.split('@');
              const [d, per] = slot!.split(':').map(Number);
              return `${session.branchName(section!)} ${slotLabel(d!, per!)}`;
            })
            .join(', ')}
        </p>
      ) : null}

      {selected ? (
        <div className="rounded border border-app-border p-3 text-sm" aria-live="polite">
          <p className="font-medium">
            {slotLabel(selected.day, selected.period)}: {cellText(session, selectedCell, selectedRow?.roomId ? rooms.get(selectedRow.roomId) : undefined)}
          </p>
          {selectedRow?.sharedId ? (
            <p>
              Ortak ders (
              {joinNames(
                session.branches
                  .filter((b) => b.key !== branch && planOf(model, b.key).some((r) => r.sharedId === selectedRow.sharedId))
                  .map((b) => b.name),
              )}{' '}
              ile birlikte). Taşıma, temizleme ve kilit{' '}
              {joinNames(
                session.branches
                  .filter((b) => b.key !== branch && planOf(model, b.key).some((r) => r.sharedId === selectedRow.sharedId))
                  .map((b) => b.name),
              )}{' '}
              şubesinde de uygulanır.
            </p>
          ) : null}
          {locks.has(slotKey(selected.day, selected.period)) ? (
            <p className="flex items-center gap-2">
              {selectedCell ? 'Kilitli ders otomatik oluşturmada yerinde kalır' : 'Kilitli boş hücreye otomatik oluşturma ders koymaz'}
              <Button size="sm" variant="outline" onClick={() => toggleLock(selected)}>
                Kilidi Aç
              </Button>
            </p>
          ) : (
            <Button size="sm" variant="outline" onClick={() => toggleLock(selected)} disabled={!exists}>
              Kilitle
            </Button>
          )}
          {selectedCell ? (
            <Button size="sm" variant="ghost" onClick={() => clear(selected)}>
              Temizle
            </Button>
          ) : null}
        </div>
      ) : null}

      <section
        aria-labelledby="tt-tray"
        className="rounded border border-dashed border-app-border p-2"
        onDragOver={(e) => {
          if (carries(e)) e.preventDefault();
        }}
        onDrop={(e) => {
          e.preventDefault();
          const what = dragged(e);
          endDrag();
          if (what?.kind === 'cell') clear(what.from);
        }}
      >
        <h4 id="tt-tray" className="text-sm font-semibold">
          Plandaki dersler
        </h4>
        {dragging?.kind === 'cell' ? (
          <p className="text-xs">Dersi programdan kaldırmak için buraya bırakın.</p>
        ) : null}
        {plan.length === 0 ? <p className="text-xs text-app-muted">Bu şubenin ders planı boş.</p> : null}
        <ul ref={tray} className="mt-1 flex flex-wrap gap-2">
          {plan.map((row) => {
            const s = status?.rows.find((r) => r.rowId === row.id);
            const missing = s ? s.missing : row.weeklyHours;
            const state =
              missing > 0 ? `${missing} saat yerleşmedi` : s && s.extra > 0 ? `${s.extra} saat fazla` : 'Hepsi yerleşti';
            const reason = selected ? reasons.get(row.id) : undefined;
            return (
              <li key={row.id}>
                <button
                  type="button"
                  draggable={session.staffReady}
                  disabled={!row.subject}
                  className="flex flex-col rounded border border-app-border px-2 py-1 text-left text-xs hover:bg-zinc-100 dark:hover:bg-zinc-800"
                  onDragStart={(e) => {
                    const what: Dragging = { kind: 'row', rowId: row.id };
                    e.dataTransfer.setData(DRAG_TYPE, JSON.stringify(what));
                    e.dataTransfer.effectAllowed = 'copyMove';
                    startDrag(what);
                  }}
                  onDragEnd={endDrag}
                  onClick={() => {
                    if (selected) {
                      place(row.id, selected);
                      focusCell(selected);
                    }
                  }}
                >
                  <span className="font-medium">
                    {row.subject || '(adsız ders)'}
                    {row.sharedId ? ' ⇄' : ''}
                  </span>
                  <span className="text-app-muted">
                    {row.teacherId ? session.teacherName(row.teacherId) : 'öğretmensiz'} · {s?.placed ?? 0}/{row.weeklyHours} ·{' '}
                    {state}
                  </span>
                  {reason && reason.drop === 'refused' ? <span className="text-red-600">{reason.reason}</span> : null}
                </button>
              </li>
            );
          })}
        </ul>
      </section>
      <ConfirmClear session={session} branch={branch} confirm={confirm} />
    </div>
  );
}

function ConfirmClear({
  session,
  branch,
  confirm,
}: {
  session: BuilderSession;
  branch: string;
  confirm: ReturnType<typeof useConfirm>;
}) {
  const exists = sectionKeys(session.model).includes(branch);
  const name = session.branchName(branch);
  const shared = planOf(session.model, branch).filter((r) => r.sharedId);
  const partners = session.branches.filter(
    (b) => b.key !== branch && planOf(session.model, b.key).some((r) => shared.some((s) => s.sharedId === r.sharedId)),
  );
  return (
    <div className="flex flex-wrap gap-2">
      <Button
        size="sm"
        variant="outline"
        disabled={!exists}
        title="Bu şubenin bütün derslerini kilitler: otomatik oluşturma dokunmaz"
        onClick={() => session.edit({ action: 'lockAll', section: branch })}
      >
        Tümünü Kilitle
      </Button>
      <Button size="sm" variant="outline" disabled={!exists} onClick={() => session.edit({ action: 'unlockAll', section: branch })}>
        Kilitleri Kaldır
      </Button>
      <Button
        size="sm"
        variant="outline"
        disabled={!exists}
        onClick={async () => {
          const ok = await confirm({
            title: 'Şubenin programı temizlensin mi?',
            message: `${name} şubesinin kilitli olmayan bütün dersleri programdan kaldırılır (plan değişmez).${
              partners.length
                ? ` Ortak dersler ${joinNames(partners.map((p) => p.name))} şubesinden de kaldırılır (bir şubede kilitliyse hiçbirinden kaldırılmaz).`
                : ''
            }`,
            confirmLabel: 'Programı Temizle',
          });
          if (ok) session.edit({ action: 'clearSection', section: branch });
        }}
      >
        Programı Temizle
      </Button>
    </div>
  );
}
