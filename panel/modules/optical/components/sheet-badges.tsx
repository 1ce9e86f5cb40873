import { Badge, Tooltip } from '@shell/ui';
import { rawReadName } from '../api/exam-scoring';
import type { ExamSheet } from '../api/exam-results';
import type { SheetScore } from '../api/exam-scoring';

export interface KnownStudent {
  id: number;
  name_lastname?: string | null;
}

/** The yellow "kitapçık?" badge of a sheet scored by its best booklet. */
export function BookletBadge({ scored }: { scored: SheetScore }) {
  if (scored.bookletSource !== 'best-match') return null;
  return (
    <Tooltip
      content={
        <>
          Öğrenci kitapçık türünü işaretlememiş. En yüksek net veren <strong>{scored.booklet}</strong>{' '}
          kitapçığına göre değerlendirildi.
        </>
      }
    >
      <button type="button" className="ml-1">
        <Badge tone="warning">kitapçık?</Badge>
      </button>
    </Tooltip>
  );
}

/** The matched student, or the yellow badge of a sheet still waiting with its candidates. */
export function MatchState({
  sheet,
  waiting,
  students,
}: {
  sheet: ExamSheet;
  waiting: boolean;
  students: ReadonlyMap<number, KnownStudent>;
}) {
  if (!waiting)
    return (
      <>
        {sheet.registration?.name_lastname ??
          students.get(sheet.registration_id?.[0] ?? -1)?.name_lastname ??
          ''}
      </>
    );
  return (
    <Tooltip
      content={
        <div className="flex flex-col gap-1">
          <strong>Eşleşme ayrıntısı</strong>
          {(sheet.registration_id ?? []).map((id) => (
            <span key={id}>
              {id} - {students.get(id)?.name_lastname ?? ''}
            </span>
          ))}
          <span>Optikte kodlanan: {rawReadName(sheet)}</span>
        </div>
      }
    >
      <button type="button">
        <Badge tone="warning">Eşleşme bekleniyor</Badge>
      </button>
    </Tooltip>
  );
}
