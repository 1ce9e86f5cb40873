import { useState } from 'react';
import { useConfirm } from '@shell/dialogs';
import { Alert, Button, Field, Input, TimeField } from '@shell/ui';
import { DAY_NAMES, lessonsWhere, planOf, sectionKeys, settingsOf } from '../api/document-view';
import { joinNames } from '@shell/engine/generator';
import type { BuilderSession } from './use-builder-session';

interface Props {
  session: BuilderSession;
  workDaysUnconfirmed: boolean;
  onConfirmWorkDays: () => void;
  focusRoomId?: string;
}

const durationFields = [
  ['lessonDuration', 'Ders süresi (dk)', undefined],
  ['breakTime', 'Teneffüs (dk)', undefined],
  ['lunchBreakAfter', 'Öğle arası kaçıncı dersten sonra', '0 yazarsanız öğle arası verilmez.'],
  ['lunchBreakDuration', 'Öğle arası süresi (dk)', undefined],
] as const;

export function SettingsStep({ session, workDaysUnconfirmed, onConfirmWorkDays, focusRoomId }: Props) {
  const confirm = useConfirm();
  const { model, engine } = session;
  const settings = settingsOf(model);
  const count = settings.classHours.length;
  const [newRoom, setNewRoom] = useState('');
  const [roomError, setRoomError] = useState<string | null>(null);

  const durations = (changes: Partial<Record<string, number | string>>, nextCount = count) =>
    session.edit(
      {
        action: 'setDurations',
        count: nextCount,
        dayStartTime: settings.dayStartTime,
        lessonDuration: settings.lessonDuration,
        breakTime: settings.breakTime,
        lunchBreakAfter: settings.lunchBreakAfter,
        lunchBreakDuration: settings.lunchBreakDuration,
        ...changes,
      },
      `settings:${Object.keys(changes).join(',') || 'count'}`,
    );

  const toggleDay = async (day: number) => {
    const on = settings.workDays.includes(day);
    if (on) {
      const n = lessonsWhere(model, (d) => d !== day);
      if (
        n > 0 &&
        !(await confirm({
          title: `${DAY_NAMES[day]} kapatılsın mı?`,
          message: `${DAY_NAMES[day]} günü programda ${n} ders saati var. Günü kapatırsanız bu dersler silinmez; “çalışılmayan günde ders” sorunu olarak listelenir ve başka güne taşımanız gerekir.`,
          confirmLabel: 'Günü Kapat',
        }))
      )
        return;
    }
    const days = on ? settings.workDays.filter((d) => d !== day) : [...settings.workDays, day];
    session.edit({ action: 'setWorkDays', days });
    onConfirmWorkDays();
  };

  const setCount = async (next: number) => {
    const value = Math.max(0, Math.min(16, next));
    if (value < count) {
      const n = lessonsWhere(model, (_d, period) => period < value);
      if (
        n > 0 &&
        !(await confirm({
          title: 'Günlük ders sayısı azaltılsın mı?',
          message: `${count}. ders saatinde ${n} ders var. Ders sayısını azaltırsanız bu dersler silinmez; “tanımlı ders saatlerinin dışında” sorunu olarak listelenir.`,
          confirmLabel: 'Azalt',
        }))
      )
        return;
    }
    durations({}, value);
  };

  const hourProblems = engine.classHourProblems(settings.classHours);
  const roomUse = new Map(engine.roomUse(session.source).map((use) => [use.roomId, use]));
  const rowsUsing = (roomId: string) =>
    sectionKeys(model).reduce(
      (n, key) =>
        n +
        planOf(model, key).filter(
          (row) => row.roomId === roomId || row.groups?.some((p) => p.roomId === roomId),
        ).length,
      0,
    );
  const sameName = (a: string, b: string) => engine.normalForm(a) === engine.normalForm(b);

  const addRoom = () => {
    const name = newRoom.trim();
    if (name === '') return;
    if (settings.rooms.some((room) => sameName(room.name, name))) {
      setRoomError('Bu adda bir derslik zaten var.');
      return;
    }
    session.edit({ action: 'addRoom', name });
    setNewRoom('');
    setRoomError(null);
  };

  const removeRoom = async (roomId: string, name: string) => {
    const n = rowsUsing(roomId);
    if (
      n > 0 &&
      !(await confirm({
        title: `${name} silinsin mi?`,
        message: `Bu derslik ${n} ders planı satırında seçili. Silerseniz bu derslerin dersliği “Derslik yok” olur; dersler ve program silinmez.`,
        confirmLabel: 'Dersliği Sil',
      }))
    )
      return;
    session.edit({ action: 'removeRoom', roomId });
  };

  return (
    <div className="flex flex-col gap-6">
      {workDaysUnconfirmed ? (
        <Alert tone="warning" title="Çalışma günlerini onaylayın">
          <p>
            Bu kayıtta çalışma günleri yazılı değildi; programda ders olan günlerden türetildi:{' '}
            {joinNames(settings.workDays.map((d) => DAY_NAMES[d]))}. Yanlışsa aşağıdan düzeltin, doğruysa
            onaylayın.
          </p>
          <Button size="sm" className="mt-2" onClick={onConfirmWorkDays}>
            Günler Doğru
          </Button>
        </Alert>
      ) : null}

      <section aria-labelledby="tt-workdays" className="flex flex-col gap-2">
        <h3 id="tt-workdays" className="font-semibold">
          Çalışma günleri
        </h3>
        <div className="flex flex-wrap gap-2" role="group" aria-labelledby="tt-workdays">
          {DAY_NAMES.map((name, day) => (
            <Button
              key={day}
              size="sm"
              variant={settings.workDays.includes(day) ? 'primary' : 'outline'}
              aria-pressed={settings.workDays.includes(day)}
              onClick={() => void toggleDay(day)}
            >
              {name}
            </Button>
          ))}
        </div>
        {settings.workDays.length === 0 ? (
          <p className="text-sm text-red-600">En az bir çalışma günü seçin.</p>
        ) : null}
      </section>

      <section aria-labelledby="tt-hours" className="flex flex-col gap-3">
        <h3 id="tt-hours" className="font-semibold">
          Ders saatleri
        </h3>
        <p className="text-sm text-app-muted">
          Süreleri girin; tablo kendiliğinden hesaplanır. Farklı bir saat gerekiyorsa tabloda elle
          düzeltebilirsiniz (süreleri yeniden değiştirirseniz tablo baştan hesaplanır).
        </p>
        <div className="grid grid-cols-2 gap-3 md:grid-cols-3">
          <Field label="İlk dersin başlangıcı">
            <TimeField
              value={settings.dayStartTime}
              onValueChange={(time) => time && durations({ dayStartTime: time })}
            />
          </Field>
          <Field label="Günlük ders sayısı">
            <div className="flex items-center gap-1">
              <Button
                size="sm"
                variant="outline"
                aria-label="Günlük ders sayısını azalt"
                onClick={() => void setCount(count - 1)}
              >
                −
              </Button>
              <Input
                type="number"
                min={0}
                max={16}
                className="w-20"
                aria-label="Günlük ders sayısı"
                value={count}
                onChange={(e) => void setCount(Number(e.target.value) || 0)}
              />
              <Button
                size="sm"
                variant="outline"
                aria-label="Günlük ders sayısını artır"
                onClick={() => void setCount(count + 1)}
              >
                +
              </Button>
            </div>
          </Field>
          {durationFields.map(([key, label, hint]) => (
            <Field key={key} label={label} hint={hint}>
              <Input
                type="number"
                min={0}
                value={settings[key]}
                onChange={(e) => durations({ [key]: Math.max(0, Number(e.target.value) || 0) })}
              />
            </Field>
          ))}
        </div>
        {count === 0 ? (
          <p className="text-sm text-red-600">Ders saati tanımlı değil. Günlük ders sayısını girin.</p>
        ) : null}
        {count > 0 ? (
          <table className="w-auto text-sm">
            <thead>
              <tr>
                <th className="px-2 text-left">Ders</th>
                <th className="px-2 text-left">Başlangıç</th>
                <th className="px-2 text-left">Bitiş</th>
              </tr>
            </thead>
            <tbody>
              {settings.classHours.map((hour, period) => (
                <tr key={period}>
                  <td className="px-2">{period + 1}. ders</td>
                  {(['startTime', 'endTime'] as const).map((field) => (
                    <td key={field} className="px-2 py-1">
                      <TimeField
                        aria-label={`${period + 1}. ders ${field === 'startTime' ? 'başlangıcı' : 'bitişi'}`}
                        value={hour[field]}
                        // A time still being typed changes nothing yet.
                        onValueChange={(time) =>
                          time &&
                          session.edit(
                            {
                              action: 'setClassHours',
                              classHours: settings.classHours.map((h, i) =>
                                i === period ? { ...h, [field]: time } : h,
                              ),
                            },
                            `hours:${period}:${field}`,
                          )
                        }
                      />
                    </td>
                  ))}
                </tr>
              ))}
            </tbody>
          </table>
        ) : null}
        {hourProblems.length > 0 ? (
          <Alert tone="danger" title="Ders saatlerini denetleyin">
            <ul className="list-disc pl-5">
              {hourProblems.map((problem) => (
                <li key={problem}>{problem}</li>
              ))}
            </ul>
          </Alert>
        ) : null}
        <div>
          <Button
            variant="outline"
            size="sm"
            onClick={() => durations({ dayStartTime: settings.dayStartTime })}
          >
            Tabloyu Sürelerden Yeniden Hesapla
          </Button>
        </div>
      </section>

      <section aria-labelledby="tt-rooms" className="flex flex-col gap-2">
        <h3 id="tt-rooms" className="font-semibold">
          Derslikler
        </h3>
        <p className="text-sm text-app-muted">
          Laboratuvar, spor salonu gibi aynı saatte tek dersin yapılabildiği yerleri ekleyin. Ders Planı
          adımında derse derslik seçerseniz program aynı dersliğe aynı saatte iki ders koymaz. Böyle bir
          yeriniz yoksa boş bırakın.
        </p>
        <ul className="flex flex-col gap-2">
          {settings.rooms.map((room) => {
            const use = roomUse.get(room.id);
            const rows = rowsUsing(room.id);
            const taken = settings.rooms.some(
              (other) => other.id !== room.id && sameName(other.name, room.name),
            );
            return (
              <li
                key={room.id}
                className={`flex flex-wrap items-center gap-3 ${focusRoomId === room.id ? 'rounded ring-2 ring-red-500' : ''}`}
              >
                <Field error={taken ? 'Bu adda başka bir derslik var.' : undefined}>
                  <Input
                    aria-label="Derslik adı"
                    value={room.name}
                    onChange={(e) =>
                      session.edit(
                        { action: 'renameRoom', roomId: room.id, name: e.target.value },
                        `room:${room.id}`,
                      )
                    }
                  />
                </Field>
                <span className="text-sm text-app-muted">
                  {rows === 0
                    ? 'Henüz derse bağlanmadı'
                    : `${rows} derste · haftada ${use?.plannedHours ?? 0} / ${use?.capacity ?? 0} saat`}
                </span>
                <Button size="sm" variant="ghost" onClick={() => void removeRoom(room.id, room.name)}>
                  Sil
                </Button>
              </li>
            );
          })}
        </ul>
        <div className="flex items-end gap-2">
          <Field label="Yeni derslik adı" error={roomError ?? undefined}>
            <Input
              value={newRoom}
              onChange={(e) => setNewRoom(e.target.value)}
              onKeyDown={(e) => e.key === 'Enter' && addRoom()}
            />
          </Field>
          <Button variant="outline" onClick={addRoom}>
            Derslik Ekle
          </Button>
        </div>
      </section>
    </div>
  );
}
