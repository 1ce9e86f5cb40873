import { useEffect, useMemo, useState } from 'react';
import { useLocation } from 'react-router';
import { PageHeader } from '@shell/frame';
import { usePermission } from '@shell/permissions';
import type { Finding, SectionSlot } from '@shell/engine';
import { Alert, Badge, Button, Spinner, Tabs, TabsContent, TabsList, TabsTrigger } from '@shell/ui';
import { planOf, sectionKeys, settingsOf } from '../api/document-view';
import { isTextField, shortcutAction } from '../api/edit-history';
import { ConflictBanner, ConflictDialog } from '../builder/conflict';
import { planFindingTarget, scheduleFindingTarget, type FindingTarget } from '../builder/finding-target';
import { useLeaveGuard } from '../builder/leave-guard';
import { PlansStep } from '../builder/plans-step';
import { ProgramStep, type ProgramView } from '../builder/program-step';
import { SaveStep } from '../builder/save-step';
import { SettingsStep } from '../builder/settings-step';
import { STEPS, stepBadges, type StepId } from '../builder/step-badges';
import { TeachersStep } from '../builder/teachers-step';
import type { Slot } from '../builder/branch-grid';
import { useBuilderSession, type BuilderSession } from '../builder/use-builder-session';
import { useSaveFlow } from '../builder/use-save-flow';

/** The weekly timetable builder: settings, plans, teachers, the program grid, saving and printing. */
export default function TimetableBuilderPage() {
  const state = useBuilderSession();
  if (state.phase === 'loading')
    return (
      <>
        <PageHeader title="Ders Programı Oluştur" />
        <div className="flex items-center gap-2 p-6" role="status">
          <Spinner /> Ders programı yükleniyor…
        </div>
      </>
    );
  if (state.phase === 'failed')
    return (
      <>
        <PageHeader title="Ders Programı Oluştur" />
        <Alert tone="danger" title="Ders programı yüklenemedi" className="m-4">
          <p>Kayıtlı program alınamadığı için düzenleme açılmadı (mevcut programın üzerine yanlışlıkla yazılmasın diye).</p>
          <Button size="sm" className="mt-2" onClick={state.retry}>
            Tekrar Dene
          </Button>
        </Alert>
      </>
    );
  return <BuilderEditor session={state.session} firstStep={state.firstStep} />;
}

function firstPlanned(session: BuilderSession): string {
  return session.branches.find((b) => planOf(session.model, b.key).length > 0)?.key ?? session.branches[0]?.key ?? '';
}

function BuilderEditor({ session, firstStep }: { session: BuilderSession; firstStep: StepId }) {
  const { pathname } = useLocation();
  const canNotify = usePermission({ anyOf: ['ROLE_LESSONS_TIMETABLE_CREATE', 'ROLE_LESSONS_TIMETABLE_EDIT'] });
  const [step, setStep] = useState<StepId>(firstStep);
  const [chosenBranch, setBranch] = useState(() => firstPlanned(session));
  // After a reload or restore the chosen branch may be gone: fall back to the first planned one.
  const branch = session.branches.some((b) => b.key === chosenBranch) ? chosenBranch : firstPlanned(session);
  const [teacherId, setTeacherId] = useState<string | null>(null);
  const [roomId, setRoomId] = useState<string | null>(null);
  const [view, setView] = useState<ProgramView>('branch');
  const [selected, setSelected] = useState<Slot | null>(null);
  const [highlight, setHighlight] = useState<SectionSlot[]>([]);
  const [focusRow, setFocusRow] = useState<string | undefined>();
  const [focusRoom, setFocusRoom] = useState<string | undefined>();
  const [generating, setGenerating] = useState(false);
  // The notes box and the work days' confirmation belong to one load: a reload or restore asks again.
  const [notesSeenFor, setNotesSeenFor] = useState<BuilderSession['notes'] | null>(null);
  const [daysConfirmedFor, setDaysConfirmedFor] = useState<BuilderSession['notes'] | null>(null);
  const notesSeen = notesSeenFor === session.notes;
  const daysConfirmed = !session.workDaysDerived || daysConfirmedFor === session.notes;
  const [notify, setNotify] = useState(false);
  const [announcement, setAnnouncement] = useState('');
  const flow = useSaveFlow(session);
  const busy = generating || flow.saving || flow.reloading;

  useLeaveGuard(session.dirty, pathname);

  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (generating) return;
      const action = shortcutAction({
        key: event.key,
        ctrlKey: event.ctrlKey,
        metaKey: event.metaKey,
        shiftKey: event.shiftKey,
        inTextField: isTextField(event.target),
      });
      if (!action) return;
      event.preventDefault();
      if (action === 'undo') session.undo();
      else session.redo();
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [session, generating]);

  // Figures over every branch follow a deferred copy, so that typing stays smooth.
  const figures = session.deferred;
  const placement = useMemo(() => {
    let placed = 0;
    let target = 0;
    const planned = sectionKeys(figures.doc).filter((key) => planOf(figures.doc, key).length > 0);
    for (const status of Object.values(session.engine.planStatuses({ handle: figures.handle }, planned))) {
      placed += status.placed - status.extra;
      target += status.target;
    }
    return { placed, target };
  }, [figures, session.engine]);

  const teachersOver = useMemo(
    () =>
      session.engine
        .teacherLoads({ handle: figures.handle })
        .filter((load) => load.overLimit || load.plannedHours > load.availableSlots).length,
    [figures, session.engine],
  );

  const settings = settingsOf(session.model);
  const badges = stepBadges({
    workDaysUnconfirmed: !daysConfirmed,
    workDays: settings.workDays.length,
    periods: settings.classHours.length,
    planErrors: session.planFindings.filter((f) => f.severity === 'error').length,
    branchesWithoutPlan: session.branches.filter((b) => planOf(session.model, b.key).length === 0).length,
    teachersOverLimit: teachersOver,
    scheduleErrors: session.scheduleFindings.filter((f) => f.severity === 'error').length,
    missingHours: placement.target - placement.placed,
    placedHours: placement.placed,
    dirty: session.dirty,
  });

  const go = (target: FindingTarget) => {
    setHighlight([]);
    setFocusRow(undefined);
    setFocusRoom(undefined);
    if (target.step === 'settings') {
      setFocusRoom(target.roomId);
    } else if (target.step === 'plans') {
      if (target.section) setBranch(target.section);
      setFocusRow(target.rowId);
    } else if (target.step === 'teachers') {
      if (target.teacherId) setTeacherId(target.teacherId);
    } else if (target.view === 'branch') {
      if (target.section) setBranch(target.section);
      setHighlight(target.cells);
      setSelected(target.select ? { day: target.select.day, period: target.select.period } : null);
      setView('branch');
    } else if (target.view === 'teacher') {
      setTeacherId(target.teacherId);
      setView('teacher');
    } else {
      setRoomId(target.roomId);
      setView('room');
    }
    setStep(target.step);
  };
  const openFinding = (finding: Finding, from: 'plan' | 'schedule') =>
    go(from === 'plan' ? planFindingTarget(finding) : scheduleFindingTarget(finding));

  const save = async () => {
    if (busy) return;
    const notifying = notify && step === 'save';
    const saved = await flow.save(notifying);
    if (saved) setNotify(false);
  };

  const changeStep = (next: StepId) => {
    if (next !== 'save') setNotify(false);
    setStep(next);
  };

  const notes = session.notes.filter((note) => note.code !== 'work-days-derived');
  const derivedPlans = notes.filter((note) => note.code === 'plan-derived').length;

  return (
    <div className="flex flex-col gap-4">
      <PageHeader
        title="Ders Programı Oluştur"
        description="Kurumun haftalık ders programını adım adım oluşturun"
        actions={
          <div className="flex flex-wrap items-center gap-2">
            {session.dirty ? <Badge tone="warning">Kaydedilmemiş değişiklikler</Badge> : null}
            <Button
              variant="outline"
              size="sm"
              title="Geri al (Ctrl+Z)"
              disabled={session.history.past.length === 0 || generating}
              onClick={session.undo}
            >
              Geri al
            </Button>
            <Button
              variant="outline"
              size="sm"
              title="Yinele (Ctrl+Shift+Z)"
              disabled={session.history.future.length === 0 || generating}
              onClick={session.redo}
            >
              Yinele
            </Button>
            <Button size="sm" onClick={() => void save()} disabled={busy} loading={flow.saving}>
              Kaydet
            </Button>
          </div>
        }
      />
      <div className="sr-only" aria-live="assertive" role="status">
        {announcement}
      </div>
      {flow.conflict !== null ? (
        <ConflictBanner message={flow.conflict} onReload={() => void flow.reload()} busy={busy} />
      ) : null}
      <ConflictDialog
        open={flow.conflictDialog}
        onClose={flow.closeConflictDialog}
        onReload={() => {
          flow.closeConflictDialog();
          void flow.reload();
        }}
      />
      {notes.length > 0 && !notesSeen ? (
        <Alert tone="info" title="Eski kayıt yeni düzene taşındı">
          <ul className="list-disc pl-5">
            {derivedPlans > 0 ? (
              <li>{derivedPlans} şubenin ders planı mevcut programdan türetildi. Ders Planı adımında gözden geçirin.</li>
            ) : null}
            {notes
              .filter((note) => note.code !== 'plan-derived')
              .map((note, i) => (
                <li key={i}>{note.message}</li>
              ))}
          </ul>
          <Button size="sm" className="mt-2" onClick={() => setNotesSeenFor(session.notes)}>
            Anladım
          </Button>
        </Alert>
      ) : null}
      {session.staffFailed ? (
        <Alert tone="warning">
          Öğretmen listesi yüklenemedi. Program görüntülenir ve kaydedilebilir; ancak öğretmen seçimi, denetim ve otomatik
          oluşturma çalışmaz.
        </Alert>
      ) : null}
      <Tabs value={step} onValueChange={(v) => changeStep(v as StepId)}>
        <TabsList aria-label="Ders programı adımları" className="flex-wrap">
          {STEPS.map((s) => {
            const badge = badges[s.id];
            return (
              <TabsTrigger key={s.id} value={s.id} disabled={generating && s.id !== 'program'}>
                {s.label}
                {badge ? (
                  <Badge tone={badge.tone} className="ml-2">
                    {badge.text}
                  </Badge>
                ) : null}
              </TabsTrigger>
            );
          })}
        </TabsList>
        {STEPS.map((s) => (
          <TabsContent key={s.id} value={s.id}>
            <p className="mb-4 text-sm text-app-muted">{s.hint}</p>
            {s.id === 'settings' ? (
              <SettingsStep
                session={session}
                workDaysUnconfirmed={!daysConfirmed}
                onConfirmWorkDays={() => setDaysConfirmedFor(session.notes)}
                focusRoomId={focusRoom}
              />
            ) : s.id === 'plans' ? (
              <PlansStep session={session} branch={branch} onBranch={setBranch} focusRowId={focusRow} />
            ) : s.id === 'teachers' ? (
              <TeachersStep session={session} teacherId={teacherId} onTeacher={setTeacherId} />
            ) : s.id === 'program' ? (
              <ProgramStep
                session={session}
                view={view}
                onView={setView}
                branch={branch}
                onBranch={(key) => {
                  setBranch(key);
                  setSelected(null);
                  setHighlight([]);
                }}
                teacherId={teacherId}
                onTeacher={setTeacherId}
                roomId={roomId}
                onRoom={setRoomId}
                selected={selected}
                onSelect={setSelected}
                highlight={highlight}
                announce={setAnnouncement}
                onBusy={setGenerating}
                onOpenFinding={openFinding}
                onGoToPlans={() => changeStep('plans')}
              />
            ) : (
              <SaveStep
                session={session}
                branch={branch}
                teacherId={teacherId}
                roomId={roomId}
                placement={placement}
                conflict={flow.conflict}
                canNotify={canNotify}
                notify={notify}
                onNotify={setNotify}
                busy={busy}
                onSave={() => void save()}
                onGo={changeStep}
                onGoToFindings={() => {
                  setView('branch');
                  changeStep('program');
                }}
                onRestored={flow.loaded}
              />
            )}
          </TabsContent>
        ))}
      </Tabs>
    </div>
  );
}
