import { useEffect, useId, useRef, useState } from 'react';
import { Link } from 'react-router';
import { toast } from '@shell/api';
import { useConfirm } from '@shell/dialogs';
import { Alert, Badge, Button, Dialog, DialogContent, Input } from '@shell/ui';
import { planOf, sectionKeys, settingsOf, type PlanRow } from '../api/document-view';
import type { EditAction, Finding } from '@shell/engine';
import { BranchChooser } from './branch-chooser';
import { placePlanFindings } from './plan-findings';
import type { Branch, BuilderSession } from './use-builder-session';

interface Props {
  session: BuilderSession;
  branch: string;
  onBranch: (key: string) => void;
  focusRowId?: string;
}

/** The edit that adds the branch to the timetable, when it has no section yet. */
export function sectionAdding(session: BuilderSession, branch: Branch | undefined): EditAction[] {
  if (!branch || sectionKeys(session.model).includes(branch.key)) return [];
  return [{ action: 'addSection', classId: branch.classId, sectionId: branch.sectionId }];
}

/** The edits that add every listed branch missing from the timetable. */
export function sectionsAdding(session: BuilderSession, keys: Iterable<string>): EditAction[] {
  const wanted = new Set(keys);
  return session.branches.filter((b) => wanted.has(b.key)).flatMap((b) => sectionAdding(session, b));
}

export function PlansStep({ session, branch, onBranch, focusRowId }: Props) {
  const confirm = useConfirm();
  const { model, engine } = session;
  const listId = useId();
  const [copyOpen, setCopyOpen] = useState<'from' | 'to' | null>(null);
  const table = useRef<HTMLTableSectionElement>(null);
  const [focusNext, setFocusNext] = useState<number | null>(null);
  const current = session.branches.find((b) => b.key === branch);

  useEffect(() => {
    if (focusNext === null || !table.current) return;
    table.current.querySelectorAll<HTMLInputElement>('input[data-subject]')[focusNext]?.focus();
    setFocusNext(null);
  }, [focusNext, model]);

  useEffect(() => {
    if (!focusRowId || !table.current) return;
    table.current.querySelector<HTMLInputElement>(`tr[data-row="${focusRowId}"] input[data-subject]`)?.focus();
  }, [focusRowId]);

  if (session.branches.length === 0) {
    return (
      <Alert tone="info" title="Önce sınıf ve şube tanımlayın">
        <p>Ders planı şubeler için girilir. Kurumunuzda henüz tanımlı şube yok.</p>
        <div className="mt-2 flex gap-3">
          <Link to="/lessons/classes">Sınıfları Tanımla</Link>
          <Link to="/lessons/branch">Şubeleri Tanımla</Link>
        </div>
      </Alert>
    );
  }
  if (!current) return null;

  const rows = planOf(model, branch);
  const settings = settingsOf(model);
  const capacity = settings.classHours.length * settings.workDays.length;
  const total = rows.reduce((n, row) => n + (row.weeklyHours > 0 ? row.weeklyHours : 0), 0);
  const placedOf = new Map(
    sectionKeys(model).includes(branch)
      ? engine.planStatus(session.source, branch).rows.map((r) => [r.rowId, r.placed])
      : [],
  );

  // The plan check of the deferred version, drawn where each finding belongs.
  const found = placePlanFindings(session.planFindings, branch, rows);

  const addRow = () => {
    session.edit([...sectionAdding(session, current), { action: 'addPlanRow', section: branch }]);
    setFocusNext(rows.length);
  };
  const update = (row: PlanRow, changes: Partial<PlanRow>, field: string) => {
    const next: Record<string, unknown> = { ...row, ...changes };
    if (next.teacherId === '') next.teacherId = null;
    // A split row is named by its parts and taught, for the rest of the week, by the first part's teacher.
    const parts = changes.groups;
    if (parts && parts.length > 0) {
      const seen = new Set<string>();
      next.subject = parts
        .map((p) => p.subject.trim())
        .filter((subject) => {
          const normal = engine.normalForm(subject);
          if (normal === '' || seen.has(normal)) return false;
          seen.add(normal);
          return true;
        })
        .join(' / ');
      next.teacherId = parts[0]?.teacherId ?? null;
    }
    session.edit({ action: 'updatePlanRow', section: branch, row: next }, `row:${branch}:${row.id}:${field}`);
  };
  const remove = async (row: PlanRow) => {
    const placed = placedOf.get(row.id) ?? 0;
    if (
      placed > 0 &&
      !(await confirm({
        title: 'Ders plandan silinsin mi?',
        message: `${row.subject || 'Bu ders'} programda ${placed} saat yerleşmiş. Satırı silerseniz bu saatler de programdan kaldırılır.${row.sharedId ? ' Ortak dersin diğer şubelerdeki satırları ve saatleri kalır.' : ''}`,
        confirmLabel: 'Sil',
      }))
    )
      return;
    session.edit({ action: 'removePlanRow', section: branch, rowId: row.id });
  };
  const split = (row: PlanRow) =>
    update(
      row,
      {
        groups: [
          { subject: row.subject, teacherId: row.teacherId },
          { subject: '', teacherId: null },
        ],
        roomId: undefined,
      },
      'groups',
    );
  const unsplit = async (row: PlanRow) => {
    const first = row.groups?.[0];
    if (
      !(await confirm({
        title: 'Tek derse çevrilsin mi?',
        message: `Yalnız ilk grup (${first?.subject ?? ''}) tek ders olarak kalır; diğer ${(row.groups?.length ?? 1) - 1} grup satırdan ve programdaki hücrelerden kaldırılır.`,
        confirmLabel: 'Tek Derse Çevir',
        tone: 'primary',
      }))
    )
      return;
    const next: Record<string, unknown> = { ...row, subject: first?.subject ?? '', teacherId: first?.teacherId ?? null };
    delete next.groups;
    session.edit({ action: 'updatePlanRow', section: branch, row: next });
  };
  const removeBranch = async () => {
    if (
      !(await confirm({
        title: 'Şube programdan çıkarılsın mı?',
        message: `${current.name} şubesinin planı ve programı silinir. Kaydedene kadar “Geri Al” ile döndürebilirsiniz.`,
        confirmLabel: 'Programdan Çıkar',
      }))
    )
      return;
    session.edit({ action: 'removeSection', section: branch });
  };
  const teacherSelect = (value: string | null, onChange: (id: string) => void, label: string) => (
    <select
      aria-label={label}
      className="rounded border border-app-border bg-transparent px-1 py-1 text-sm"
      value={value ?? ''}
      disabled={!session.staffReady}
      onChange={(e) => onChange(e.target.value)}
    >
      <option value="">Öğretmen yok</option>
      {session.teachers.map((t) => (
        <option key={t.id} value={t.id}>
          {t.name}
          {t.major ? ` (${t.major})` : ''}
        </option>
      ))}
    </select>
  );
  const roomSelect = (value: string | undefined, onChange: (id: string | undefined) => void, label: string) =>
    settings.rooms.length > 0 ? (
      <select
        aria-label={label}
        title="Dersin yapılacağı derslik (isteğe bağlı). Aynı dersliğe aynı saatte iki ders konmaz."
        className="rounded border border-app-border bg-transparent px-1 py-1 text-sm"
        value={value ?? ''}
        onChange={(e) => onChange(e.target.value || undefined)}
      >
        <option value="">Derslik yok</option>
        {settings.rooms.map((room) => (
          <option key={room.id} value={room.id}>
            {room.name}
          </option>
        ))}
      </select>
    ) : null;

  return (
    <div className="flex flex-col gap-4">
      <BranchChooser session={session} value={branch} onChange={onBranch} />
      <datalist id={listId}>
        {session.subjects.map((s) => (
          <option key={s} value={s} />
        ))}
      </datalist>
      <div className="flex flex-wrap gap-2">
        <Button variant="outline" size="sm" onClick={() => setCopyOpen('from')}>
          Başka Şubeden Kopyala
        </Button>
        <Button variant="outline" size="sm" onClick={() => setCopyOpen('to')} disabled={rows.length === 0}>
          Bu Planı Şubelere Uygula
        </Button>
        {sectionKeys(model).includes(branch) ? (
          <Button variant="ghost" size="sm" onClick={() => void removeBranch()}>
            Programdan Çıkar
          </Button>
        ) : null}
      </div>
      <div>
        <p className="text-sm">
          Toplam / haftalık kapasite: {total} / {capacity} saat
        </p>
        <div
          className="h-2 w-full max-w-md rounded bg-zinc-200"
          role="meter"
          aria-label="Toplam / haftalık kapasite"
          aria-valuemin={0}
          aria-valuemax={capacity}
          aria-valuenow={total}
        >
          <div
            className={`h-2 rounded ${total > capacity ? 'bg-red-500' : 'bg-primary'}`}
            style={{ width: `${capacity > 0 ? Math.min(100, (total / capacity) * 100) : 100}%` }}
          />
        </div>
        {total > capacity ? (
          <p className="text-sm text-red-600">Plan haftalık kapasiteyi {total - capacity} saat aşıyor.</p>
        ) : null}
      </div>
      {found.branch.length > 0 ? (
        <FindingList findings={found.branch} label="Bu şubenin plan sorunları" />
      ) : null}
      {rows.length === 0 ? (
        <p className="text-sm text-app-muted">
          Bu şubenin ders planı boş. “Ders Ekle” ile başlayın ya da benzer bir şubeden kopyalayın.
        </p>
      ) : (
        <table className="w-full text-sm">
          <thead>
            <tr className="text-left">
              <th>Ders</th>
              <th>Öğretmen</th>
              {settings.rooms.length > 0 ? <th>Derslik</th> : null}
              <th>Haftalık saat</th>
              <th>Günde en çok</th>
              <th title="İşaretliyse aynı güne gelen saatler art arda yerleştirilir">Blok</th>
              <th>
                <span className="sr-only">İşlemler</span>
              </th>
            </tr>
          </thead>
          <tbody ref={table}>
            {rows.map((row, index) => (
              <PlanRowView
                key={row.id}
                row={row}
                index={index}
                last={index === rows.length - 1}
                listId={listId}
                session={session}
                branch={branch}
                highlighted={row.id === focusRowId}
                findings={found.rows.get(row.id) ?? []}
                update={update}
                remove={() => void remove(row)}
                split={() => split(row)}
                unsplit={() => void unsplit(row)}
                next={() => (index === rows.length - 1 ? addRow() : setFocusNext(index + 1))}
                teacherSelect={teacherSelect}
                roomSelect={roomSelect}
              />
            ))}
          </tbody>
        </table>
      )}
      <div>
        <Button onClick={addRow}>Ders Ekle</Button>
      </div>
      <p className="text-xs text-app-muted">
        İpucu: Enter ile sonraki satıra geçilir; son satırda Enter yeni satır açar. Sınıfın gruplara ayrıldığı dersler
        (ör. İngilizce / Almanca) ve şubelerin birlikte yaptığı ortak dersler için satırın sonundaki “⋯” düğmesini
        kullanın.
      </p>
      {copyOpen ? (
        <CopyPlanDialog session={session} branch={branch} direction={copyOpen} onClose={() => setCopyOpen(null)} />
      ) : null}
    </div>
  );
}

/** The plan check's findings, errors and warnings marked, for people and screen readers. */
function FindingList({ findings, label, id }: { findings: Finding[]; label: string; id?: string }) {
  return (
    <ul id={id} aria-label={label} className="flex flex-col gap-1 text-xs">
      {findings.map((f, i) => (
        <li key={i} className="flex items-start gap-2">
          <Badge tone={f.severity === 'error' ? 'danger' : 'warning'}>{f.severity === 'error' ? 'hata' : 'uyarı'}</Badge>
          <span>{f.message}</span>
        </li>
      ))}
    </ul>
  );
}

interface RowProps {
  findings: Finding[];
  row: PlanRow;
  index: number;
  last: boolean;
  listId: string;
  session: BuilderSession;
  branch: string;
  highlighted: boolean;
  update: (row: PlanRow, changes: Partial<PlanRow>, field: string) => void;
  remove: () => void;
  split: () => void;
  unsplit: () => void;
  next: () => void;
  teacherSelect: (value: string | null, onChange: (id: string) => void, label: string) => React.ReactNode;
  roomSelect: (value: string | undefined, onChange: (id: string | undefined) => void, label: string) => React.ReactNode;
}

function PlanRowView(props: RowProps) {
  const { row, listId, session, branch, update, findings } = props;
  const confirm = useConfirm();
  const findingsId = useId();
  const [menu, setMenu] = useState(false);
  const [sharing, setSharing] = useState(false);
  const partners = row.sharedId
    ? session.branches.filter(
        (b) => b.key !== branch && planOf(session.model, b.key).some((r) => r.sharedId === row.sharedId),
      )
    : [];
  // The row as it stands, sent again: the engine writes its lesson values into every partner row.
  const applyToAll = async () => {
    const action: EditAction = { action: 'updatePlanRow', section: branch, row: { ...row } };
    const preview = session.engine.editOpen(session.source.handle, action);
    const changing = preview.modified
      ? session.branches.filter((b) => b.key !== branch && preview.view?.sections[b.key] !== undefined)
      : [];
    if (preview.modified) session.engine.close(preview.handle);
    if (changing.length === 0) {
      toast.info('Ortak dersin değerleri bütün şubelerde zaten aynı.');
      return;
    }
    const mismatch = session.planFindings.find((f) => f.code === 'shared-mismatch' && f.sharedId === row.sharedId);
    const ok = await confirm({
      title: 'Değerler bütün şubelere uygulansın mı?',
      message: `${row.subject || 'Bu ders'} satırının öğretmeni, haftalık saati, günde en çok saati ve dersliği ${changing
        .map((b) => b.name)
        .join(', ')} şubelerindeki ortak ders satırına yazılır.${mismatch ? ` ${mismatch.message}` : ''} İşlemi “Geri Al” ile döndürebilirsiniz.`,
      confirmLabel: 'Bütün Şubelere Uygula',
      tone: 'primary',
    });
    if (!ok) return;
    if (session.edit(action)) toast.success(`Değerler ${changing.length} şubeye uygulandı`);
  };
  const onEnter = (e: React.KeyboardEvent) => {
    if (e.key === 'Enter') {
      e.preventDefault();
      props.next();
    }
  };
  const groups = row.groups ?? [];
  const setPart = (i: number, changes: Record<string, unknown>) =>
    update(row, { groups: groups.map((p, k) => (k === i ? { ...p, ...changes } : p)) as PlanRow['groups'] }, `group:${i}`);
  return (
    <>
      <tr data-row={row.id} className={props.highlighted ? 'bg-amber-50 dark:bg-amber-950' : ''}>
        <td className="py-1 pr-2">
          <Input
            data-subject=""
            list={listId}
            aria-label="Ders"
            aria-invalid={findings.some((f) => f.severity === 'error') || undefined}
            aria-describedby={findings.length > 0 ? findingsId : undefined}
            placeholder="Ders adını yazın."
            value={row.subject}
            readOnly={groups.length > 0}
            onChange={(e) => update(row, { subject: e.target.value }, 'subject')}
            onKeyDown={onEnter}
          />
        </td>
        <td className="pr-2">
          {groups.length > 0
            ? 'Gruplara bölünen ders'
            : props.teacherSelect(row.teacherId, (id) => update(row, { teacherId: id || null }, 'teacher'), 'Öğretmen')}
        </td>
        {session.model && settingsOf(session.model).rooms.length > 0 ? (
          <td className="pr-2">
            {groups.length > 0 ? null : props.roomSelect(row.roomId, (id) => update(row, { roomId: id }, 'room'), 'Derslik')}
          </td>
        ) : null}
        <td className="pr-2">
          <Input
            type="number"
            min={0}
            aria-label="Haftalık saat"
            className="w-20"
            value={row.weeklyHours}
            onChange={(e) => update(row, { weeklyHours: Math.max(0, Number(e.target.value) || 0) }, 'hours')}
            onKeyDown={onEnter}
          />
        </td>
        <td className="pr-2">
          <Input
            type="number"
            min={1}
            aria-label="Günde en çok"
            className="w-20"
            value={row.maxPerDay}
            onChange={(e) => update(row, { maxPerDay: Math.max(1, Number(e.target.value) || 1) }, 'max')}
            onKeyDown={onEnter}
          />
        </td>
        <td>
          <input
            type="checkbox"
            aria-label="Blok"
            title="İşaretliyse aynı güne gelen saatler art arda yerleştirilir"
            checked={row.block}
            onChange={(e) => update(row, { block: e.target.checked }, 'block')}
          />
        </td>
        <td className="whitespace-nowrap">
          <Button size="sm" variant="ghost" aria-label="Satırı sil" onClick={props.remove}>
            Sil
          </Button>
          <Button size="sm" variant="ghost" aria-label="Diğer işlemler" aria-expanded={menu} onClick={() => setMenu(!menu)}>
            ⋯
          </Button>
        </td>
      </tr>
      {menu ? (
        <tr>
          <td colSpan={7} className="pb-2">
            <div className="flex flex-wrap gap-2">
              <Button
                size="sm"
                variant="outline"
                onClick={() =>
                  session.edit({ action: 'addPlanRow', section: branch, row: { ...row, id: undefined, sharedId: undefined } })
                }
              >
                Satırı Çoğalt
              </Button>
              {groups.length > 0 ? (
                <Button size="sm" variant="outline" onClick={props.unsplit}>
                  Tek derse çevir
                </Button>
              ) : (
                <Button size="sm" variant="outline" onClick={props.split}>
                  Gruplara böl
                </Button>
              )}
              <Button size="sm" variant="outline" onClick={() => setSharing(true)}>
                {row.sharedId ? 'Ortak şubeleri düzenle' : 'Başka şubeyle ortak yap'}
              </Button>
              {row.sharedId ? (
                <Button
                  size="sm"
                  variant="outline"
                  onClick={() => session.edit({ action: 'detachShared', section: branch, rowId: row.id })}
                >
                  Bu şubeyi ortak dersten ayır
                </Button>
              ) : null}
            </div>
          </td>
        </tr>
      ) : null}
      {findings.length > 0 ? (
        <tr>
          <td colSpan={7} className="pb-2">
            <FindingList findings={findings} label={`${row.subject || '(adsız ders)'} satırının sorunları`} id={findingsId} />
          </td>
        </tr>
      ) : null}
      {partners.length > 0 ? (
        <tr>
          <td colSpan={7} className="pb-2 text-xs text-app-muted">
            Ortak ders: {partners.map((p) => p.name).join(', ')} ile birlikte yapılır. Buradaki değişiklikler o şubelere de
            uygulanır.{' '}
            <Button size="sm" variant="link" className="h-auto p-0 text-xs" onClick={() => void applyToAll()}>
              Bu satırın değerlerini bütün şubelere uygula
            </Button>
          </td>
        </tr>
      ) : null}
      {groups.length > 0 ? (
        <tr>
          <td colSpan={7} className="pb-2">
            <p className="text-xs text-app-muted">Sınıf aynı saatte gruplara ayrılır; her grup kendi öğretmeniyle ders yapar.</p>
            {groups.map((part, i) => (
              <div key={i} className="mt-1 flex items-center gap-2">
                <span className="w-16 text-xs">{i + 1}. grup</span>
                <Input
                  aria-label={`${i + 1}. grup dersi`}
                  list={listId}
                  value={part.subject}
                  onChange={(e) => setPart(i, { subject: e.target.value })}
                />
                {props.teacherSelect(part.teacherId, (id) => setPart(i, { teacherId: id || null }), `${i + 1}. grup öğretmeni`)}
                {props.roomSelect(part.roomId, (id) => setPart(i, { roomId: id }), `${i + 1}. grup dersliği`)}
                <Button
                  size="sm"
                  variant="ghost"
                  disabled={groups.length <= 2}
                  title={groups.length <= 2 ? 'En az iki grup gerekir; tek derse çevirmek için aşağıdaki düğmeyi kullanın' : undefined}
                  onClick={() => update(row, { groups: groups.filter((_, k) => k !== i) }, 'groups')}
                >
                  Grubu Kaldır
                </Button>
              </div>
            ))}
            <Button
              size="sm"
              variant="outline"
              className="mt-1"
              onClick={() => update(row, { groups: [...groups, { subject: '', teacherId: null }] }, 'groups')}
            >
              Grup Ekle
            </Button>
          </td>
        </tr>
      ) : null}
      {sharing ? (
        <ShareDialog session={session} branch={branch} row={row} onClose={() => setSharing(false)} />
      ) : null}
    </>
  );
}

function ShareDialog({ session, branch, row, onClose }: { session: BuilderSession; branch: string; row: PlanRow; onClose: () => void }) {
  const { engine, model } = session;
  const key = (r: { subject: string; teacherId: string | null }) => `${engine.normalForm(r.subject)}|${r.teacherId ?? ''}`;
  const others = session.branches.filter((b) => b.key !== branch);
  const [chosen, setChosen] = useState<Set<string>>(
    () => new Set(others.filter((b) => row.sharedId && planOf(model, b.key).some((r) => r.sharedId === row.sharedId)).map((b) => b.key)),
  );
  const mark = (b: Branch) => {
    const plan = planOf(model, b.key);
    if (row.sharedId && plan.some((r) => r.sharedId === row.sharedId)) return '(şu an ortak)';
    if (plan.some((r) => !r.sharedId && key(r) === key(row))) return '(planındaki aynı ders bağlanır)';
    return '(planına bu ders eklenir)';
  };
  const apply = () => {
    session.edit([
      ...sectionsAdding(session, chosen),
      { action: 'makeShared', section: branch, rowId: row.id, partners: [...chosen] },
    ]);
    onClose();
  };
  return (
    <Dialog open onOpenChange={(open) => !open && onClose()}>
      <DialogContent
        title="Ortak ders"
        description="Ortak ders, birden çok şubenin aynı saatte aynı öğretmenle birlikte yaptığı tek derstir (ör. iki şubenin birleştiği beden eğitimi)."
        footer={
          <>
            <Button variant="outline" onClick={onClose}>
              Vazgeç
            </Button>
            <Button onClick={apply} disabled={chosen.size === 0}>
              Ortak Yap
            </Button>
          </>
        }
      >
        <ul className="flex max-h-80 flex-col gap-1 overflow-y-auto">
          {others.map((b) => (
            <li key={b.key}>
              <label className="flex items-center gap-2 text-sm">
                <input
                  type="checkbox"
                  checked={chosen.has(b.key)}
                  onChange={(e) => {
                    const next = new Set(chosen);
                    if (e.target.checked) next.add(b.key);
                    else next.delete(b.key);
                    setChosen(next);
                  }}
                />
                {b.name} <span className="text-app-muted">{mark(b)}</span>
              </label>
            </li>
          ))}
        </ul>
        <p className="mt-2 text-xs text-app-muted">
          Ortak dersin öğretmeni, haftalık saati ve dersliği bütün şubelerde aynıdır; birinde yaptığınız değişiklik hepsine
          uygulanır. Programda daha önce yerleşmiş saatler şubeler arasında farklıysa “Sorunlar” listesi bunu bildirir; en
          kolayı Program adımında yeniden oluşturmaktır.
        </p>
      </DialogContent>
    </Dialog>
  );
}

/** "Başka Şubeden Kopyala" copies into this branch (`from`); "Bu Planı Şubelere Uygula" copies it out (`to`). */
function CopyPlanDialog({
  session,
  branch,
  direction,
  onClose,
}: {
  session: BuilderSession;
  branch: string;
  direction: 'from' | 'to';
  onClose: () => void;
}) {
  const { model } = session;
  const planned = session.branches.filter(
    (b) => planOf(model, b.key).length > 0 && (direction === 'to' || b.key !== branch),
  );
  const [source, setSource] = useState(direction === 'to' ? branch : (planned[0]?.key ?? ''));
  const [targets, setTargets] = useState<Set<string>>(() => new Set(direction === 'from' ? [branch] : []));
  const [copyTeachers, setCopyTeachers] = useState(false);
  const others = session.branches.filter((b) => b.key !== source);
  const apply = () => {
    session.edit([
      ...sectionsAdding(session, [...targets].filter((key) => key !== source)),
      { action: 'copyPlan', source, targets: [...targets], copyTeachers },
    ]);
    toast.success(targets.size > 1 ? `Plan ${targets.size} şubeye uygulandı` : 'Plan kopyalandı');
    onClose();
  };
  const classes = [...new Set(others.map((b) => b.classId))];
  return (
    <Dialog open onOpenChange={(open) => !open && onClose()}>
      <DialogContent
        title="Planı kopyala"
        size="lg"
        footer={
          <>
            <Button variant="outline" onClick={onClose}>
              Vazgeç
            </Button>
            <Button onClick={apply} disabled={!source || targets.size === 0}>
              Uygula
            </Button>
          </>
        }
      >
        {planned.length === 0 ? (
          <p>Henüz planı girilmiş başka şube yok.</p>
        ) : (
          <div className="flex flex-col gap-3 text-sm">
            <label className="flex flex-col gap-1">
              Kaynak şube
              <select
                className="rounded border border-app-border bg-transparent p-1"
                value={source}
                onChange={(e) => setSource(e.target.value)}
              >
                {planned.map((b) => (
                  <option key={b.key} value={b.key}>
                    {b.name}
                  </option>
                ))}
              </select>
            </label>
            <div className="flex flex-wrap gap-2">
              <Button size="sm" variant="outline" onClick={() => setTargets(new Set(others.map((b) => b.key)))}>
                Tümünü Seç
              </Button>
              {classes.map((classId) => {
                const ofClass = others.filter((b) => b.classId === classId);
                return (
                  <Button
                    key={classId}
                    size="sm"
                    variant="ghost"
                    onClick={() => setTargets(new Set([...targets, ...ofClass.map((b) => b.key)]))}
                  >
                    {ofClass[0]?.name.split(' / ')[0]}
                  </Button>
                );
              })}
            </div>
            <ul className="flex max-h-64 flex-col gap-1 overflow-y-auto">
              {others.map((b) => (
                <li key={b.key}>
                  <label className="flex items-center gap-2">
                    <input
                      type="checkbox"
                      checked={targets.has(b.key)}
                      onChange={(e) => {
                        const next = new Set(targets);
                        if (e.target.checked) next.add(b.key);
                        else next.delete(b.key);
                        setTargets(next);
                      }}
                    />
                    {b.name}
                    {planOf(model, b.key).length > 0 ? <span className="text-app-muted">(mevcut planı değişir)</span> : null}
                  </label>
                </li>
              ))}
            </ul>
            <label className="flex items-center gap-2">
              <input type="checkbox" checked={copyTeachers} onChange={(e) => setCopyTeachers(e.target.checked)} />
              Öğretmenleri de kopyala
            </label>
            <p className="text-xs text-app-muted">
              İşaretli değilse hedef şubede aynı dersin öğretmeni korunur, yoksa öğretmen boş gelir.
            </p>
            <p className="text-xs text-app-muted">
              Hedef şubenin planı kaynağın planıyla değiştirilir. Yerleşmiş dersler silinmez; planda karşılığı kalmayanlar
              “plan dışı ders” olarak listelenir.
            </p>
          </div>
        )}
      </DialogContent>
    </Dialog>
  );
}
