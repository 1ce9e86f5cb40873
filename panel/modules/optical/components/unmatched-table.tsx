import { useState } from 'react';
import { Link } from 'react-router';
import { formatDateAs } from '@shell/format';
import { Pager } from '@shell/table';
import { Button, Tooltip } from '@shell/ui';
import { readName, suggestions } from '../api/exam-scoring';
import type { ExamSheet } from '../api/exam-results';
import { MatchState, type KnownStudent } from './sheet-badges';

const REPORT = '/general-exam/optical/exam-detail/report/';
const PAGE_SIZE = 10;

export function UnmatchedTable({
  sheets,
  students,
  busy,
  onMatch,
}: {
  sheets: readonly ExamSheet[];
  students: readonly KnownStudent[];
  busy: boolean;
  onMatch: (sheet: ExamSheet, student: KnownStudent) => void;
}) {
  const byId = new Map(students.map((s) => [s.id, s]));
  // Ten sheets a page: suggestions are worked out only for the sheets on screen.
  const [page, setPage] = useState(1);
  const pages = Math.max(1, Math.ceil(sheets.length / PAGE_SIZE));
  const current = Math.min(page, pages);
  const shown = sheets.slice((current - 1) * PAGE_SIZE, current * PAGE_SIZE);
  return (
    <section aria-labelledby="unmatched-heading" role="region" className="flex flex-col gap-2">
      <h2 id="unmatched-heading" className="text-lg font-semibold">
        Eşleşmeyen Sonuçlar
      </h2>
      <div
        className="overflow-x-auto rounded-md border border-app-border"
        tabIndex={0}
        aria-label="Eşleşmeyen Sonuçlar tablosu"
      >
        <table className="w-full text-sm">
          <thead>
            <tr className="text-left">
              <th className="p-2">Eşleşme Durumu</th>
              <th className="p-2">Önerilen Öğrenciler</th>
              <th className="p-2">Sınav Okunma Tarihi</th>
              <th className="p-2">İşlemler</th>
            </tr>
          </thead>
          <tbody>
            {sheets.length === 0 && (
              <tr>
                <td colSpan={4} className="p-3 text-center text-app-muted">
                  Herhangi bir sınav sonuç detayı bulunamadı.
                </td>
              </tr>
            )}
            {shown.map((sheet) => {
              const waiting = (sheet.registration_id?.length ?? 0) !== 1;
              const offered = waiting ? suggestions(sheet, students) : [];
              return (
                <tr key={sheet.id} className="border-t border-app-border align-top">
                  <td className="p-2">
                    <MatchState sheet={sheet} waiting={waiting} students={byId} />
                  </td>
                  <td className="p-2">
                    {waiting && (
                      <div className="flex flex-col gap-1">
                        <span>Optikte okunan: {readName(sheet) || '—'}</span>
                        {offered.length === 0 ? (
                          <span className="text-app-muted">Öneri bulunamadı, elle eşleştirin.</span>
                        ) : (
                          <div className="flex flex-wrap gap-1">
                            {offered.map(({ student, similarity }) => {
                              const percent = Math.round(similarity * 100);
                              return (
                                <Tooltip
                                  key={student.id}
                                  content={`%${percent} benzerlik — tıklayınca eşleştirilir`}
                                >
                                  <Button
                                    size="sm"
                                    variant="outline"
                                    disabled={busy}
                                    onClick={() => onMatch(sheet, student)}
                                  >
                                    {student.name_lastname} %{percent}
                                  </Button>
                                </Tooltip>
                              );
                            })}
                          </div>
                        )}
                      </div>
                    )}
                  </td>
                  <td className="p-2">
                    {sheet.created_at ? formatDateAs(sheet.created_at, 'dateTime') : ''}
                  </td>
                  <td className="p-2">
                    <Link to={`${REPORT}${sheet.id}`} className="underline">
                      Sınav Raporu
                    </Link>
                  </td>
                </tr>
              );
            })}
          </tbody>
        </table>
      </div>
      {pages > 1 && <Pager page={current} count={pages} onChange={setPage} />}
    </section>
  );
}
