import { forwardRef } from 'react';
import { formatDate, today } from '@shell/format';
import type { HistoryView } from '../api/history';
import { asciiTurkish as a } from '../api/transliterate';
import { NetChart, ScoreChart } from './history-charts';

const cell = 'border border-zinc-300 px-2 py-1';

/** The printed analysis of a student's exams: every text in ASCII letters, each block kept on one page. */
export const HistoryExport = forwardRef<HTMLDivElement, { view: HistoryView; studentName: string }>(
  function HistoryExport({ view, studentName }, ref) {
    return (
      <div ref={ref} className="flex w-[820px] flex-col gap-4 bg-white p-6 text-sm text-zinc-900">
        <div data-pdf-block="">
          <h1 className="text-xl font-bold">{a('Öğrenci Sınav Analiz Raporu')}</h1>
          <p>{a(`Öğrenci: ${studentName}`)}</p>
          <p>{a(`Rapor Tarihi: ${formatDate(today())}`)}</p>
        </div>
        <div data-pdf-block="">
          <h2 className="bg-zinc-800 px-2 py-1 font-semibold text-white">{a('NET DEĞERLERİ GRAFİĞİ')}</h2>
          <NetChart view={view} text={a} />
        </div>
        <div data-pdf-block="">
          <h2 className="bg-zinc-800 px-2 py-1 font-semibold text-white">{a('PUAN GRAFİĞİ')}</h2>
          <ScoreChart view={view} text={a} />
        </div>
        <h2 className="bg-zinc-800 px-2 py-1 font-semibold text-white">{a('SINAV SONUÇLARI')}</h2>
        {view.entries.map((entry) => (
          <div key={entry.record.id} data-pdf-block="" className="flex flex-col gap-1">
            <h3 className="font-semibold">
              {a(
                `${entry.record.exam?.name ?? ''} - ${formatDate(entry.record.exam?.created_at ?? entry.record.created_at)}`,
              )}
            </h3>
            <table className="w-full border-collapse">
              <thead>
                <tr className="bg-zinc-100">
                  {['DERS', 'DOĞRU', 'YANLIŞ', 'NET'].map((title) => (
                    <th key={title} className={cell}>
                      {a(title)}
                    </th>
                  ))}
                </tr>
              </thead>
              <tbody>
                {entry.lessons.map((lesson) => (
                  <tr key={lesson.key}>
                    <td className={cell}>{a(lesson.name.toLocaleUpperCase('tr'))}</td>
                    <td className={cell}>{String(lesson.correct || 0)}</td>
                    <td className={cell}>{String(lesson.incorrect || 0)}</td>
                    <td className={cell}>{lesson.net.toFixed(2)}</td>
                  </tr>
                ))}
                <tr className="font-semibold">
                  <td className={cell}>TOPLAM</td>
                  <td className={cell}>{String(entry.lessons.reduce((sum, l) => sum + l.correct, 0))}</td>
                  <td className={cell}>{String(entry.lessons.reduce((sum, l) => sum + l.incorrect, 0))}</td>
                  <td className={cell}>{entry.totalNet.toFixed(2)}</td>
                </tr>
              </tbody>
            </table>
            <p className="font-semibold">{`PUAN: ${entry.score.toFixed(2)}`}</p>
          </div>
        ))}
        <div data-pdf-block="" className="text-xs">
          <p>{a('* Net Değerleri Grafiği, derslere göre net dağılımını göstermektedir.')}</p>
          <p>{a('* Puan Grafiği, sınav puanlarının değişimini göstermektedir.')}</p>
        </div>
      </div>
    );
  },
);
