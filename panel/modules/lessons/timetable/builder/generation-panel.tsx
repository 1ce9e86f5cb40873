import { useEffect, useRef, useState } from 'react';
import { toast } from '@shell/api';
import { useConfirm } from '@shell/dialogs';
import type { Finding } from '@shell/engine';
import {
  effortPercent,
  phaseLabel,
  progressPercent,
  resultToast,
  rootCauseLine,
  startGeneration,
  summaryText,
  unplacedLine,
  widenedNote,
  type GenerateMode,
  type GenerateProgress,
  type GenerateResult,
  type GenerationHandle,
} from '@shell/engine/generator';
import { Badge, Button, Dialog, DialogContent } from '@shell/ui';
import { cellAt, locksOf, planOf, sectionKeys, withGrids } from '../api/document-view';
import type { BuilderSession } from './use-builder-session';

interface Props {
  session: BuilderSession;
  onBusy: (busy: boolean) => void;
  onOpenBranch: (key: string) => void;
  onOpenFinding: (finding: Finding) => void;
  onGoToPlans: () => void;
}

interface Summary {
  text: string;
  result: GenerateResult;
}

export function GenerationPanel({ session, onBusy, onOpenBranch, onOpenFinding, onGoToPlans }: Props) {
  const confirm = useConfirm();
  const { engine, model } = session;
  const [chosen, setChosen] = useState<string[]>([]);
  const [mode, setMode] = useState<GenerateMode>('fill');
  const [seed, setSeed] = useState(1);
  const [progress, setProgress] = useState<GenerateProgress | null>(null);
  const [before, setBefore] = useState<{ findings: Finding[]; blocking: boolean; go: () => void } | null>(null);
  const [summary, setSummary] = useState<Summary | null>(null);
  const run = useRef<GenerationHandle | null>(null);

  useEffect(() => () => run.current?.dispose(), []);

  const planned = session.branches.filter((b) => planOf(model, b.key).length > 0);
  const keys = sectionKeys(model);
  const widen = (list: string[]) => engine.widenSections(session.source, list);
  const widened = chosen.length > 0 ? widen(chosen) : null;
  const targets = widened ? widened.sections : planned.map((b) => b.key).filter((k) => keys.includes(k));
  const disabled = !session.staffReady || planned.length === 0 || progress !== null;

  const execute = async (sections: string[], runMode: GenerateMode, runSeed: number) => {
    const all = chosen.length === 0;
    onBusy(true);
    setSummary(null);
    setProgress({ phase: 'construct', steps: 0, placedHours: 0, totalHours: 0, score: 0, done: false });
    // The worker runs its own engine: it gets the written document.
    const sent = engine.write(session.version.handle);
    const handle = startGeneration(
      {
        document: sent,
        directory: session.directory,
        options: { seed: runSeed, mode: runMode, sections: all ? undefined : sections },
      },
      { onProgress: setProgress },
    );
    run.current = handle;
    try {
      const result = await handle.result;
      session.replace(withGrids(sent, result.grids));
      const target = sections.reduce(
        (n, key) => n + planOf(sent, key).reduce((h, row) => h + (row.weeklyHours > 0 ? row.weeklyHours : 0), 0),
        0,
      );
      const text = summaryText({
        allBranches: all,
        branchCount: sections.length,
        target,
        sharedInvolved: sections.some((key) => planOf(sent, key).some((row) => row.sharedId)),
        result,
      });
      setSummary({ text, result });
      const t = resultToast(result);
      if (t.kind === 'warning') toast.warning(t.text);
      else toast.success(t.text);
    } catch (error) {
      if ((error as { code?: string }).code !== 'disposed') toast.error((error as Error).message);
    } finally {
      run.current = null;
      setProgress(null);
      onBusy(false);
    }
  };

  const start = async (runMode = mode, runSeed = seed) => {
    const sections = targets;
    const findings = engine.planCheck(session.source, session.directory, sections);
    const go = async () => {
      setBefore(null);
      if (runMode === 'rebuild') {
        const unlocked = sections.some((key) => {
          const locks = locksOf(model, key);
          return Array.from({ length: 7 }, (_, d) => d).some((d) =>
            Array.from({ length: 32 }, (_, p) => p).some((p) => cellAt(model, key, d, p) && !locks.has(`${d}:${p}`)),
          );
        });
        if (
          unlocked &&
          !(await confirm({
            title: 'Program baştan kurulsun mu?',
            message:
              chosen.length === 0
                ? 'Bütün şubelerin kilitli olmayan dersleri silinip yeniden yerleştirilecek. Kilitli dersler yerinde kalır. İşlemi “Geri Al” ile döndürebilirsiniz.'
                : `Seçili ${sections.length} şubenin kilitli olmayan dersleri silinip yeniden yerleştirilecek. Kilitli dersler ve diğer şubeler yerinde kalır. İşlemi “Geri Al” ile döndürebilirsiniz.`,
            confirmLabel: 'Baştan Kur',
          }))
        )
          return;
      }
      await execute(sections, runMode, runSeed);
    };
    if (findings.length > 0) {
      setBefore({ findings, blocking: findings.some((f) => f.severity === 'error'), go: () => void go() });
      return;
    }
    await go();
  };

  const percent = progress ? progressPercent(progress) : 0;
  const effort = progress ? effortPercent(progress) : null;
  return (
    <section aria-labelledby="tt-generate" className="flex flex-col gap-3 rounded border border-app-border p-3">
      <h3 id="tt-generate" className="font-semibold">
        Otomatik oluşturma
      </h3>
      <fieldset className="flex flex-col gap-1">
        <legend className="text-sm font-medium">Şubeler</legend>
        {planned.length === 0 ? (
          <p className="text-sm text-app-muted">Planı olan şube yok</p>
        ) : (
          <details>
            <summary className="cursor-pointer text-sm">
              {chosen.length === 0 ? 'Bütün şubeler' : chosen.map(session.branchName).join(', ')}
            </summary>
            <ul className="mt-1 flex max-h-48 flex-col overflow-y-auto">
              {planned.map((b) => (
                <li key={b.key}>
                  <label className="flex items-center gap-2 text-sm">
                    <input
                      type="checkbox"
                      checked={chosen.includes(b.key)}
                      onChange={(e) =>
                        setChosen(e.target.checked ? [...chosen, b.key] : chosen.filter((k) => k !== b.key))
                      }
                    />
                    {b.name}
                  </label>
                </li>
              ))}
            </ul>
          </details>
        )}
        {widened && widened.added.length > 0 ? (
          <p className="text-xs text-app-muted">{widenedNote(widened.added.map(session.branchName))}</p>
        ) : null}
      </fieldset>
      <fieldset className="flex flex-col gap-1 text-sm">
        <legend className="font-medium">Yöntem</legend>
        <label className="flex items-center gap-2">
          <input type="radio" name="tt-mode" checked={mode === 'fill'} onChange={() => setMode('fill')} />
          Yalnız eksikleri doldur
        </label>
        <label className="flex items-center gap-2">
          <input type="radio" name="tt-mode" checked={mode === 'rebuild'} onChange={() => setMode('rebuild')} />
          Baştan kur
        </label>
        <p className="text-xs text-app-muted">
          {mode === 'fill'
            ? 'Mevcut derslere dokunulmaz; yalnız plana göre eksik saatler yerleştirilir.'
            : 'Kilitli olmayan dersler silinir ve program baştan kurulur. Kilitli hücreler korunur.'}
        </p>
      </fieldset>
      <div className="flex flex-wrap items-center gap-3">
        <Button onClick={() => void start()} disabled={disabled}>
          Otomatik Oluştur
        </Button>
        {!session.staffReady ? (
          <span className="text-xs">Öğretmen listesi yüklenmeden otomatik oluşturma ve denetim çalışmaz.</span>
        ) : planned.length === 0 ? (
          <span className="text-xs">
            Önce en az bir şubenin ders planını girin.{' '}
            <button type="button" className="underline" onClick={onGoToPlans}>
              Ders Planı adımına git
            </button>
          </span>
        ) : null}
      </div>

      {summary ? (
        <div className="flex flex-col gap-2 rounded bg-zinc-50 p-2 text-sm dark:bg-zinc-900" role="status">
          <p>{summary.text}</p>
          {(summary.result.rootCauses ?? []).length > 0 ? (
            <>
              <h4 className="font-medium">Temel nedenler</h4>
              <p className="text-xs text-app-muted">
                Plan bu kaynakların haftalık saatlerini aşıyor; bu saatler hiçbir düzende yerleşemez. Önce bunları düzeltin.
              </p>
              <ul className="flex flex-col gap-1" aria-label="Temel nedenler">
                {summary.result.rootCauses!.map((finding, i) => (
                  <li key={i}>
                    <button type="button" className="flex gap-2 text-left" onClick={() => onOpenFinding(finding)}>
                      <Badge tone={finding.severity === 'error' ? 'danger' : 'warning'}>
                        {finding.severity === 'error' ? 'hata' : 'uyarı'}
                      </Badge>
                      {rootCauseLine(finding)}
                    </button>
                  </li>
                ))}
              </ul>
            </>
          ) : null}
          {summary.result.unplaced.length > 0 ? (
            <>
              {(summary.result.rootCauses ?? []).length > 0 ? <h4 className="font-medium">Yerleşmeyen dersler</h4> : null}
              <ul className="flex flex-col gap-1" aria-label="Yerleşmeyen dersler">
                {summary.result.unplaced.map((entry, i) => (
                  <li key={i}>
                    <button type="button" className="text-left" onClick={() => onOpenBranch(entry.section)}>
                      <span className="font-medium">
                        {unplacedLine(entry, session.branchName(entry.section), entry.teacher ? session.teacherName(entry.teacher) : null)}
                      </span>
                      <span className="block text-xs text-app-muted">{entry.reason}</span>
                    </button>
                  </li>
                ))}
              </ul>
            </>
          ) : null}
          <div className="flex gap-2">
            <Button
              size="sm"
              variant="outline"
              title="Aynı planla, farklı bir rastgele başlangıçla baştan kurar"
              onClick={() => {
                const next = seed + 1;
                setSeed(next);
                setMode('rebuild');
                void start('rebuild', next);
              }}
            >
              Farklı Bir Düzen Dene
            </Button>
            <Button size="sm" variant="ghost" onClick={() => setSummary(null)}>
              Özeti kapat
            </Button>
          </div>
        </div>
      ) : null}

      <Dialog open={before !== null} onOpenChange={(open) => !open && setBefore(null)}>
        {before ? (
          <DialogContent
            title="Oluşturmadan önce"
            size="lg"
            description={
              before.blocking
                ? 'Plan bu hâliyle yerleştirilemez. Önce kırmızı işaretli sorunları düzeltin; satıra tıklayınca ilgili yere gidersiniz.'
                : 'Engelleyici bir sorun yok; aşağıdaki uyarıları gözden geçirip devam edebilirsiniz.'
            }
            footer={
              <>
                <Button variant="outline" onClick={() => setBefore(null)}>
                  Kapat
                </Button>
                {!before.blocking ? <Button onClick={before.go}>Yine de Oluştur</Button> : null}
              </>
            }
          >
            <ul className="flex max-h-80 flex-col gap-1 overflow-y-auto">
              {before.findings.map((f, i) => (
                <li key={i}>
                  <button
                    type="button"
                    className="flex gap-2 text-left text-sm"
                    onClick={() => {
                      setBefore(null);
                      onOpenFinding(f);
                    }}
                  >
                    <Badge tone={f.severity === 'error' ? 'danger' : 'warning'}>{f.severity === 'error' ? 'hata' : 'uyarı'}</Badge>
                    {f.message}
                  </button>
                </li>
              ))}
            </ul>
          </DialogContent>
        ) : null}
      </Dialog>

      <Dialog open={progress !== null}>
        {progress ? (
          <DialogContent
            title="Program oluşturuluyor"
            hideClose
            size="sm"
            onEscapeKeyDown={(e) => e.preventDefault()}
            onPointerDownOutside={(e) => e.preventDefault()}
            onInteractOutside={(e) => e.preventDefault()}
            footer={
              <Button variant="outline" onClick={() => run.current?.stop()}>
                Durdur
              </Button>
            }
          >
            <p aria-live="polite">{phaseLabel(progress.phase)}</p>
            <p className="mt-2 text-sm">Yerleşen ders saatleri</p>
            <div
              role="progressbar"
              aria-label="Yerleşen ders saatleri"
              aria-valuemin={0}
              aria-valuemax={100}
              aria-valuenow={percent}
              className="h-2 w-full rounded bg-zinc-200"
            >
              <div className="h-2 rounded bg-primary" style={{ width: `${percent}%` }} />
            </div>
            <p className="text-sm">İlerleme: %{percent}</p>
            {effort !== null ? (
              <>
                <p className="mt-2 text-sm">Ayrılan süre</p>
                <div
                  role="progressbar"
                  aria-label="Ayrılan süre"
                  aria-valuemin={0}
                  aria-valuemax={100}
                  aria-valuenow={effort}
                  className="h-2 w-full rounded bg-zinc-200"
                >
                  <div className="h-2 rounded bg-zinc-500" style={{ width: `${effort}%` }} />
                </div>
                <p className="text-sm">Kullanılan süre: %{effort}</p>
              </>
            ) : null}
          </DialogContent>
        ) : null}
      </Dialog>
    </section>
  );
}
