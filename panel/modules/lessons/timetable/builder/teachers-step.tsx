import { useRef, useState } from 'react';
import { Alert, Button, Field, Input } from '@shell/ui';
import { dayName, settingsOf, teacherSettingsOf } from '../api/document-view';
import type { BuilderSession } from './use-builder-session';

interface Props {
  session: BuilderSession;
  teacherId: string | null;
  onTeacher: (id: string) => void;
}

const limitFields = [
  ['maxDaily', 'Günde en çok ders', 'Kesin kural: aşan yerleşim yapılmaz.'],
  ['weeklyHours', 'Haftalık sınır (saat)', 'Aşılırsa uyarı verilir.'],
  ['consecutiveLessons', 'Peş peşe en çok ders', 'Aşılırsa uyarı verilir.'],
] as const;

export function TeachersStep({ session, teacherId, onTeacher }: Props) {
  const { engine } = session;
  const [search, setSearch] = useState('');
  const loads = new Map(engine.teacherLoads(session.source).map((load) => [load.teacherId, load]));
  const normal = engine.normalForm(search);
  const shown = session.teachers.filter(
    (t) => normal === '' || engine.normalForm(`${t.name} ${t.major}`).includes(normal),
  );
  const chosen = session.teachers.find((t) => t.id === teacherId) ?? null;

  if (session.teachers.length === 0) {
    return (
      <Alert tone="info" title="Kayıtlı öğretmen yok">
        Personel listesinde görevi “Öğretmen” olan kimse bulunamadı. Önce personel ekranından öğretmenleri tanımlayın.
      </Alert>
    );
  }
  return (
    <div className="grid gap-4 md:grid-cols-[20rem_1fr]">
      <div className="flex flex-col gap-2">
        <Input
          aria-label="Öğretmen ya da branş ara"
          placeholder="Öğretmen ya da branş ara"
          value={search}
          onChange={(e) => setSearch(e.target.value)}
        />
        {shown.length === 0 ? <p className="text-sm text-app-muted">Aramayla eşleşen öğretmen yok.</p> : null}
        <ul className="flex max-h-[32rem] flex-col overflow-y-auto" aria-label="Öğretmenler">
          {shown.map((t) => {
            const load = loads.get(t.id);
            const limit = load?.weeklyLimit ?? null;
            return (
              <li key={t.id}>
                <button
                  type="button"
                  aria-current={t.id === teacherId}
                  className={`flex w-full justify-between rounded px-2 py-1 text-left text-sm ${t.id === teacherId ? 'bg-primary-100 dark:bg-primary-900' : ''}`}
                  onClick={() => onTeacher(t.id)}
                >
                  <span>
                    {t.name}
                    {t.major ? <span className="text-app-muted"> · {t.major}</span> : null}
                  </span>
                  <span className={load?.overLimit ? 'text-red-600' : 'text-app-muted'} title="Yük / sınır">
                    {load?.plannedHours ?? 0} / {limit ?? '—'} · {load?.taughtSlots ?? 0} yerleşti
                  </span>
                </button>
              </li>
            );
          })}
        </ul>
      </div>
      {chosen ? <TeacherDetail session={session} teacherId={chosen.id} name={chosen.name} /> : null}
    </div>
  );
}

function TeacherDetail({ session, teacherId, name }: { session: BuilderSession; teacherId: string; name: string }) {
  const { model, engine } = session;
  const settings = settingsOf(model);
  const constraints = teacherSettingsOf(model, teacherId);
  const load = engine.teacherLoads(session.source).find((l) => l.teacherId === teacherId);
  const closed = new Set(constraints.unavailable.map(([d, p]) => `${d}:${p}`));
  const drag = useRef<boolean | null>(null);
  const periods = settings.classHours.length;

  const setUnavailable = (next: Set<string>) =>
    session.edit(
      {
        action: 'setTeacherConstraints',
        teacherId,
        unavailable: [...next].map((k) => k.split(':').map(Number) as [number, number]),
      },
      drag.current === null ? null : `unavailable:${teacherId}`,
    );
  const toggle = (keys: string[], value?: boolean) => {
    const next = new Set(closed);
    const close = value ?? !keys.every((k) => closed.has(k));
    for (const k of keys) {
      if (close) next.add(k);
      else next.delete(k);
    }
    setUnavailable(next);
  };
  const move = (e: React.KeyboardEvent<HTMLTableElement>) => {
    const target = e.target as HTMLElement;
    const day = Number(target.dataset.day);
    const period = Number(target.dataset.period);
    if (Number.isNaN(day) || Number.isNaN(period)) return;
    const di = settings.workDays.indexOf(day);
    const moves: Record<string, [number, number]> = {
      ArrowUp: [di - 1, period],
      ArrowDown: [di + 1, period],
      ArrowLeft: [di, period - 1],
      ArrowRight: [di, period + 1],
    };
    const to = moves[e.key];
    if (!to) return;
    e.preventDefault();
    const nextDay = settings.workDays[to[0]];
    if (nextDay === undefined || to[1] < 0 || to[1] >= periods) return;
    e.currentTarget.querySelector<HTMLElement>(`[data-day="${nextDay}"][data-period="${to[1]}"]`)?.focus();
  };

  return (
    <div className="flex flex-col gap-4">
      <h3 className="font-semibold">{name}</h3>
      <div className="grid gap-3 md:grid-cols-3">
        {limitFields.map(([key, label, hint]) => (
          <Field key={key} label={label} hint={hint}>
            <Input
              type="number"
              min={1}
              placeholder="Sınır yok"
              value={constraints[key] ?? ''}
              onChange={(e) => {
                const value = Number(e.target.value);
                session.edit(
                  { action: 'setTeacherConstraints', teacherId, [key]: value > 0 ? Math.floor(value) : null },
                  `limit:${teacherId}:${key}`,
                );
              }}
            />
          </Field>
        ))}
      </div>
      {load && constraints.weeklyHours !== null && load.plannedHours > constraints.weeklyHours ? (
        <Alert tone="warning">Planlanan yük haftalık sınırı ({constraints.weeklyHours} saat) aşıyor.</Alert>
      ) : null}
      {load && load.plannedHours > load.availableSlots ? (
        <Alert tone="warning">
          Planlanan yük ({load.plannedHours} saat) öğretmenin derse girebileceği saatleri ({load.availableSlots}) aşıyor.
          Uygunluğu genişletin ya da planı azaltın.
        </Alert>
      ) : null}
      {settings.workDays.length === 0 || periods === 0 ? (
        <p className="text-sm">Önce Genel Ayarlar adımında çalışma günlerini ve ders saatlerini tanımlayın.</p>
      ) : (
        <div className="flex flex-col gap-2">
          <p className="text-sm text-app-muted">
            Öğretmenin derse giremeyeceği saatleri işaretleyin (tıklayın ya da basılı tutup sürükleyin). Gün adına tıklamak
            bütün günü, ders numarasına tıklamak o saati bütün günlerde kapatır.
          </p>
          <table
            className="select-none text-sm"
            aria-label="Uygun olmadığı saatler"
            onKeyDown={move}
            onPointerUp={() => (drag.current = null)}
            onPointerLeave={() => (drag.current = null)}
          >
            <thead>
              <tr>
                <th />
                {Array.from({ length: periods }, (_, p) => (
                  <th key={p}>
                    <button
                      type="button"
                      className="px-2"
                      onClick={() => toggle(settings.workDays.map((d) => `${d}:${p}`))}
                    >
                      {p + 1}
                    </button>
                  </th>
                ))}
              </tr>
            </thead>
            <tbody>
              {settings.workDays.map((day) => (
                <tr key={day}>
                  <th className="pr-2 text-left">
                    <button
                      type="button"
                      onClick={() => toggle(Array.from({ length: periods }, (_, p) => `${day}:${p}`))}
                    >
                      {dayName(day)}
                    </button>
                  </th>
                  {Array.from({ length: periods }, (_, p) => {
                    const key = `${day}:${p}`;
                    const off = closed.has(key);
                    return (
                      <td key={p} className="p-0.5">
                        <button
                          type="button"
                          data-day={day}
                          data-period={p}
                          aria-pressed={off}
                          aria-label={`${dayName(day)} ${p + 1}. ders ${off ? 'uygun değil' : 'uygun'}`}
                          className={`h-7 w-9 rounded border ${off ? 'bg-red-200 [background-image:repeating-linear-gradient(45deg,transparent,transparent_3px,rgba(0,0,0,.15)_3px,rgba(0,0,0,.15)_5px)] dark:bg-red-900' : 'bg-transparent'}`}
                          onPointerDown={(e) => {
                            e.preventDefault();
                            drag.current = !off;
                            toggle([key], !off);
                          }}
                          onPointerEnter={() => {
                            if (drag.current !== null && closed.has(key) !== drag.current) toggle([key], drag.current);
                          }}
                          onKeyDown={(e) => {
                            if (e.key === ' ' || e.key === 'Enter') {
                              e.preventDefault();
                              toggle([key]);
                            }
                          }}
                        />
                      </td>
                    );
                  })}
                </tr>
              ))}
            </tbody>
          </table>
          <div>
            <Button variant="outline" size="sm" onClick={() => setUnavailable(new Set())}>
              Hepsini Uygun Yap
            </Button>
          </div>
        </div>
      )}
    </div>
  );
}
