import { Button } from '@shell/ui';
import type { LoadedTimetable } from '../api/builder-calls';
import { planOf } from '../api/document-view';
import { HistorySection } from './history-section';
import { PrintSection } from './print-section';
import { findingCounts, type StepId } from './step-badges';
import type { BuilderSession } from './use-builder-session';

interface Props {
  session: BuilderSession;
  branch: string;
  teacherId: string | null;
  roomId: string | null;
  placement: { placed: number; target: number };
  conflict: string | null;
  canNotify: boolean;
  notify: boolean;
  onNotify: (value: boolean) => void;
  busy: boolean;
  onSave: () => void;
  onGo: (step: StepId) => void;
  onGoToFindings: () => void;
  onRestored: (stored: LoadedTimetable) => void;
}

export function SaveStep(props: Props) {
  const { session } = props;
  const missingPlans = session.branches.filter((b) => planOf(session.model, b.key).length === 0).length;
  const missing = props.placement.target - props.placement.placed;
  return (
    <div className="flex flex-col gap-6">
      <ul className="flex flex-col gap-2 text-sm" aria-label="Kontrol listesi">
        <li className="flex flex-wrap items-center gap-2">
          {missingPlans === 0 ? 'Bütün şubelerin ders planı girildi.' : `${missingPlans} şubenin ders planı girilmedi.`}
          {missingPlans > 0 ? (
            <Button size="sm" variant="link" onClick={() => props.onGo('plans')}>
              Ders Planına Git
            </Button>
          ) : null}
        </li>
        <li className="flex flex-wrap items-center gap-2">
          Plan denetimi: {findingCounts(session.planFindings)}.
          <Button size="sm" variant="link" onClick={() => props.onGo('plans')}>
            Ders Planına Git
          </Button>
        </li>
        <li className="flex flex-wrap items-center gap-2">
          {props.placement.target === 0
            ? 'Henüz ders planı yok.'
            : missing <= 0
              ? `Plandaki ${props.placement.target} ders saatinin tamamı yerleşti.`
              : `Plandaki ${props.placement.target} ders saatinden ${missing} saat yerleşmedi (${props.placement.placed} saat yerleşti).`}
          <Button size="sm" variant="link" onClick={() => props.onGo('program')}>
            Programa Git
          </Button>
        </li>
        <li className="flex flex-wrap items-center gap-2">
          Program denetimi: {findingCounts(session.scheduleFindings)}.
          <Button size="sm" variant="link" onClick={props.onGoToFindings}>
            Sorunlara Git
          </Button>
        </li>
        <li>{session.dirty ? 'Kaydedilmemiş değişiklikler var.' : 'Bütün değişiklikler kaydedildi.'}</li>
      </ul>
      {props.conflict !== null ? (
        <p className="text-sm text-red-700">
          Program siz düzenlerken başka biri tarafından kaydedildi. Kaydetmek için önce sayfanın üstündeki “Son Hâli Yükle”
          ile güncel programı açın.
        </p>
      ) : null}
      {props.canNotify ? (
        <label className="flex items-start gap-2 text-sm">
          <input type="checkbox" checked={props.notify} onChange={(e) => props.onNotify(e.target.checked)} />
          <span>
            Programı değişen şubelerin öğrenci ve velilerine bildirim gönder
            <span className="block text-xs text-app-muted">
              Yalnız bu kayıt için geçerlidir; kaydetmeden önce ayrıca onay istenir. İşaretlemezseniz kimseye bildirim
              gitmez.
            </span>
          </span>
        </label>
      ) : null}
      <div>
        <Button onClick={props.onSave} disabled={props.busy}>
          Ders Programını Kaydet
        </Button>
      </div>
      <HistorySection dirty={session.dirty} busy={props.busy} onRestored={props.onRestored} />
      <PrintSection session={session} branch={props.branch} teacherId={props.teacherId} roomId={props.roomId} />
    </div>
  );
}
