import { forwardRef, useMemo } from 'react';
import { formatDate } from '@shell/format';
import { Button } from '@shell/ui';
import { scoreSheet, sheetScore } from '../api/exam-scoring';
import { ordinalSuffix } from '../api/ordinal';
import type { ReportRecord, SheetAnalysis } from '../api/reports';
import {
  awaitsMatching,
  lessonNameOf,
  lessonTally,
  outcomeSuccess,
  questionBlocks,
  questionRows,
  tallyBooklet,
  type AnswerState,
} from '../api/sheet-report';
import { LessonPie } from './lesson-pie';
import { SheetImages } from './sheet-images';

const CELL: Record<AnswerState, string> = {
  correct: '',
  wrong: 'bg-red-200 text-red-900',
  blank: 'bg-yellow-100',
  unkeyed: 'bg-zinc-200',
  cancelled: 'bg-zinc-100 line-through',
};

const cellClass = 'border border-zinc-300 px-1 py-0.5 text-center';

export interface SheetReportProps {
  record: ReportRecord;
  institution: string;
  analysis?: SheetAnalysis | null;
  /** Shown for an unmatched sheet on screen; never printed. */
  onMatch?: () => void;
  /** Leaves out the scanned images (the branch export). */
  withImages?: boolean;
}

function Info({ label, value }: { label: string; value: string }) {
  return (
    <p>
      <span className="font-semibold">{label}</span> {value}
    </p>
  );
}

/** The evaluation report of one read sheet, as shown, printed and saved as PDF. */
export const SheetReport = forwardRef<HTMLDivElement, SheetReportProps>(function SheetReport(
  { record, institution, analysis, onMatch, withImages = true },
  ref,
) {
  const view = useMemo(() => {
    const booklet = tallyBooklet(record);
    const blocks = questionBlocks(record);
    return {
      booklet,
      blocks: blocks.map((block) => ({
        block,
        tally: lessonTally(record, block, booklet),
        rows: questionRows(record, block, booklet),
      })),
      score: scoreSheet(record),
      points: sheetScore(record),
      outcomes: outcomeSuccess(record),
    };
  }, [record]);
  const unmatched = awaitsMatching(record);
  const student = record.registration ?? null;
  const marked = String(record.result?.kitapcik1 ?? '').trim();
  const columns = Math.max(0, ...view.blocks.map(({ block }) => block.questionCount));
  const numbers = Array.from({ length: columns }, (_, i) => i + 1);
  const { score } = view;
  const rank = typeof record.rank === 'number' ? record.rank : null;

  return (
    <div ref={ref} className="flex flex-col gap-4 bg-white p-6 text-sm text-zinc-900 [color-scheme:light]">
      <h2 className="text-center text-lg font-bold">Öğrenci Sınav Değerlendirme Raporu</h2>
      {unmatched ? (
        <div
          className="rounded border-2 border-yellow-400 bg-yellow-50 p-3 print:hidden"
          data-html2canvas-ignore
        >
          <p>
            Not: Öğrenci bilgisi eşleşmedi. Öğrenci bilgisini eşleştirmek için &quot;Eşleştir&quot; butonundan
            işlem yapabilirsiniz
          </p>
          {onMatch ? (
            <Button size="sm" className="mt-2" onClick={onMatch}>
              Eşleştir
            </Button>
          ) : null}
        </div>
      ) : null}
      <div className="grid grid-cols-2 gap-1" data-pdf-keep="">
        <Info label="Öğrenci No:" value={student ? String(student.id) : '-'} />
        <Info label="Sınav Adı:" value={record.exam?.name ?? '-'} />
        <Info label="Sınav Tarihi:" value={formatDate(record.exam?.created_at) || '-'} />
        <Info label="Adı Soyadı:" value={student?.name_lastname || '-'} />
        <Info label="Eğitim Kurumu:" value={institution || '-'} />
        <Info label="Kitapçık Türü:" value={marked || 'Tek Kitapçık'} />
      </div>
      {!view.booklet.keyed ? (
        <p role="alert" className="rounded border border-red-300 bg-red-50 p-2 text-red-900">
          Öğrencinin işaretlediği kitapçık türüne göre <strong>({view.booklet.shown})</strong> cevap anahtarı
          belirtilmemiş. Sınav raporları doğru analiz edilememektedir.
        </p>
      ) : null}

      <div className="grid gap-4 md:grid-cols-[2fr_1fr]" data-pdf-block="">
        <table className="w-full border-collapse" aria-label="Sınav Bilgileri">
          <caption className="mb-1 text-left font-semibold">Sınav Bilgileri</caption>
          <thead>
            <tr className="bg-zinc-100">
              {['Dersler', 'Soru', 'Doğru', 'Yanlış', 'Boş', 'Net'].map((title) => (
                <th key={title} className={cellClass}>
                  {title}
                </th>
              ))}
            </tr>
          </thead>
          <tbody>
            {view.blocks.map(({ block, tally }) => (
              <tr key={block.key}>
                <td className={`${cellClass} text-left`}>{block.lesson}</td>
                <td className={cellClass}>{tally.questions}</td>
                <td className={cellClass}>{tally.correct}</td>
                <td className={cellClass}>{tally.incorrect}</td>
                <td className={cellClass}>{tally.blank}</td>
                <td className={cellClass}>{tally.net}</td>
              </tr>
            ))}
            <tr className="bg-zinc-100 font-semibold">
              <td className={`${cellClass} text-left`}>TOPLAM</td>
              <td className={cellClass}>{score.totalCorrect + score.totalIncorrect + score.totalBlank}</td>
              <td className={cellClass}>{score.totalCorrect}</td>
              <td className={cellClass}>{score.totalIncorrect}</td>
              <td className={cellClass}>{score.totalBlank}</td>
              <td className={cellClass}>{score.totalNet.toFixed(2)}</td>
            </tr>
          </tbody>
        </table>
        <div className="flex flex-col items-center gap-2 rounded border border-zinc-300 p-3 text-center">
          <p>Sınava girenler arasında</p>
          <p aria-label="Sıralama">
            <span className="text-4xl font-bold">{rank ?? '-'}</span>
            <span className="text-lg font-semibold">{ordinalSuffix(rank)}</span>
            <span> sıradasınız</span>
          </p>
          <p>
            <span className="text-2xl font-bold">{view.points.toFixed(2)}</span> PUAN
          </p>
          {analysis?.exam_average?.score !== undefined ? (
            <p className="text-xs">
              Sınav ortalaması: {analysis.exam_average.score.toFixed(2)} PUAN
              {analysis.class_average?.score !== undefined
                ? ` · Sınıf ortalaması: ${analysis.class_average.score.toFixed(2)} PUAN`
                : ''}
            </p>
          ) : null}
          <p className="text-xs text-zinc-600">
            Bu sınav sonucu puan değerlendirmesi, ders ağırlığı ve alan ağırlığı gibi faktörler dikkate
            alınmaksızın, temel bir puanlama sistemi ile gerçekleştirilmiştir. Puanlar, maksimum 500 puan
            üzerinden hesaplanmıştır. Bu değerlendirme, öğrencilerin performansını genel olarak yansıtmayı
            amaçlamaktadır.
          </p>
        </div>
      </div>

      <div className="overflow-x-auto" data-pdf-block="">
        <table className="w-full border-collapse text-xs" aria-label="Cevap Anahtarı">
          <caption className="mb-1 text-left font-semibold">Cevap Anahtarı</caption>
          <thead>
            <tr className="bg-zinc-100">
              <th className={cellClass}>Ders</th>
              <th className={cellClass} />
              {numbers.map((n) => (
                <th key={n} className={cellClass}>
                  {n}
                </th>
              ))}
            </tr>
          </thead>
          <tbody>
            {view.blocks.map(({ block, rows }) => [
              <tr key={`${block.key}-key`}>
                <th rowSpan={2} scope="row" className={`${cellClass} text-left`}>
                  {block.lesson}
                </th>
                <td className={cellClass}>Cevap Anahtarı</td>
                {numbers.map((n) => {
                  const row = rows[n - 1];
                  return (
                    <td
                      key={n}
                      className={`${cellClass} ${!row || row.state === 'unkeyed' ? CELL.unkeyed : ''}`}
                    >
                      {row?.key ?? ''}
                    </td>
                  );
                })}
              </tr>,
              <tr key={`${block.key}-answer`}>
                <td className={cellClass}>Öğrenci Cevabı</td>
                {numbers.map((n) => {
                  const row = rows[n - 1];
                  if (!row || row.state === 'unkeyed')
                    return <td key={n} className={`${cellClass} ${CELL.unkeyed}`} />;
                  return (
                    <td key={n} className={`${cellClass} ${CELL[row.state]}`}>
                      {row.answer || '-'}
                    </td>
                  );
                })}
              </tr>,
            ])}
          </tbody>
        </table>
      </div>

      {view.blocks.map(({ block, rows }) => {
        const keyed = rows.filter((row) => row.state !== 'unkeyed');
        return (
          <table
            key={block.key}
            className="w-full border-collapse"
            data-pdf-block=""
            aria-label={block.lesson}
          >
            <caption className="mb-1 text-left font-semibold">{block.lesson}</caption>
            <thead>
              <tr className="bg-zinc-100">
                {['No', 'Konu', 'D.C', 'Ö.C', 'SO'].map((title) => (
                  <th key={title} className={cellClass}>
                    {title}
                  </th>
                ))}
              </tr>
            </thead>
            <tbody>
              {keyed.map((row) => (
                <tr key={row.question}>
                  <td className={cellClass}>{row.number}</td>
                  <td className={`${cellClass} text-left`}>
                    {row.outcome ? `${row.outcome.code} - ${row.outcome.description}` : ''}
                  </td>
                  <td className={cellClass}>{row.key}</td>
                  <td className={cellClass}>{row.answer || '-'}</td>
                  <td className={cellClass}>
                    {row.state === 'wrong' ? (
                      <span role="img" aria-label="Yanlış" className="font-bold text-red-600">
                        ✗
                      </span>
                    ) : row.state === 'correct' ? (
                      <span role="img" aria-label="Doğru" className="font-bold text-green-700">
                        ✓
                      </span>
                    ) : row.state === 'cancelled' ? (
                      'İptal'
                    ) : null}
                  </td>
                </tr>
              ))}
            </tbody>
          </table>
        );
      })}

      {view.outcomes.length > 0 ? (
        <table className="w-full border-collapse" data-pdf-block="" aria-label="Kazanım Başarı Tablosu">
          <caption className="mb-1 text-left font-semibold">Kazanım Başarı Tablosu</caption>
          <thead>
            <tr className="bg-zinc-100">
              {['Ders', 'Kazanım', 'Soru', 'Doğru', 'Başarı'].map((title) => (
                <th key={title} className={cellClass}>
                  {title}
                </th>
              ))}
            </tr>
          </thead>
          <tbody>
            {view.outcomes.map((outcome) => (
              <tr key={`${outcome.lesson}-${outcome.code}-${outcome.description}`}>
                <td className={`${cellClass} text-left`}>{outcome.lesson}</td>
                <td className={`${cellClass} text-left`}>
                  {outcome.code} - {outcome.description}
                </td>
                <td className={cellClass}>{outcome.questions}</td>
                <td className={cellClass}>{outcome.correct}</td>
                <td className={cellClass}>%{outcome.rate}</td>
              </tr>
            ))}
          </tbody>
        </table>
      ) : null}

      <div className="flex flex-wrap justify-center gap-4" data-pdf-block="">
        {score.gainsResultList.map((lesson) => (
          <LessonPie
            key={lesson.name}
            title={lessonNameOf(lesson.name, record).toLocaleUpperCase('tr')}
            lesson={lesson}
          />
        ))}
      </div>

      {withImages ? <SheetImages scanned={record.form_image} read={record.form_image_result} /> : null}
    </div>
  );
});
