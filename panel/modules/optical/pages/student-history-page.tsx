import { useMemo, useRef, useState } from 'react';
import { createPortal } from 'react-dom';
import { useQuery } from '@tanstack/react-query';
import { Link, useSearchParams } from 'react-router';
import { toast } from '@shell/api';
import { exportPdf } from '@shell/export';
import { formatDateLong } from '@shell/format';
import { PageHeader } from '@shell/frame';
import { useCompanyScope } from '@shell/session';
import { LoadError } from '@shell/table';
import { Button, Card, Field } from '@shell/ui';
import { StudentCombobox, useStudentLookup } from '@modules/applications';
import { historyView, studentParam } from '../api/history';
import { studentReportOptions } from '../api/reports';
import { historyFileName } from '../api/transliterate';
import { NetChart, ScoreChart } from '../components/history-charts';
import { HistoryExport } from '../components/history-export';

/** Every optical exam of one student: nets and scores over time, one card per exam, and the PDF analysis. */
export default function StudentHistoryPage() {
  const { companyId } = useCompanyScope();
  const [params, setParams] = useSearchParams();
  const applied = studentParam(params.get('student'));
  const [chosen, setChosen] = useState<number | ''>(applied ?? '');
  const students = useStudentLookup();
  const query = useQuery(studentReportOptions(companyId, applied));
  const view = useMemo(() => historyView(query.data ?? []), [query.data]);
  const [exporting, setExporting] = useState(false);
  const exportRef = useRef<HTMLDivElement>(null);
  const studentName =
    students.options.find((option) => option.record.id === applied)?.record.name_lastname ??
    query.data?.[0]?.registration?.name_lastname ??
    '';

  const download = async () => {
    if (view.entries.length === 0) {
      toast.error('Rapor oluşturmak için sınav verisi bulunamadı');
      return;
    }
    setExporting(true);
    try {
      await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
      if (!exportRef.current) throw new Error('export');
      await exportPdf(exportRef.current, {
        fileName: historyFileName(studentName || 'Ogrenci'),
        textLayer: (t) => t,
      });
      toast.success('Rapor başarıyla oluşturuldu');
    } catch {
      toast.error('Rapor oluşturulurken bir hata oluştu');
    } finally {
      setExporting(false);
    }
  };

  return (
    <div className="flex flex-col gap-4">
      <PageHeader
        title="Sınav Raporu"
        description="Öğrenci sınav sonuçları ve analizi"
        actions={
          view.entries.length > 0 ? (
            <Button loading={exporting} onClick={() => void download()}>
              Rapor İndir
            </Button>
          ) : undefined
        }
      />
      <Card className="flex flex-wrap items-end gap-3 p-4">
        <div className="min-w-72 flex-1">
          <Field label="Öğrenci Seçimi">
            <StudentCombobox
              options={students.options}
              value={chosen}
              clearable
              loading={students.isLoading}
              placeholder="Öğrenci adı seçin"
              onValueChange={(value) => setChosen(value === '' ? '' : Number(value))}
            />
          </Field>
        </div>
        <Button
          disabled={chosen === ''}
          onClick={() => {
            if (chosen === '') return;
            setParams({ student: String(chosen) });
          }}
        >
          Filtrele
        </Button>
      </Card>

      {applied === null ? null : query.isLoading ? (
        <div className="h-64 animate-pulse rounded bg-app-border" aria-busy="true" aria-label="Yükleniyor" />
      ) : query.isError ? (
        <LoadError onRetry={() => void query.refetch()} />
      ) : view.entries.length === 0 ? (
        <p>Bu öğrencinin henüz sınav sonucu bulunmuyor.</p>
      ) : (
        <>
          <div className="grid gap-4 xl:grid-cols-2">
            <Card className="overflow-x-auto p-4">
              <h2 className="font-semibold">Net Değerleri Grafiği</h2>
              <p className="text-xs text-app-muted">Derslere göre net dağılımı</p>
              <div role="figure" aria-label="Net Değerleri Grafiği">
                <NetChart view={view} width={620} />
              </div>
            </Card>
            <Card className="overflow-x-auto p-4">
              <h2 className="font-semibold">Puan Grafiği</h2>
              <p className="text-xs text-app-muted">Sınav puanlarının değişimi</p>
              <div role="figure" aria-label="Puan Grafiği">
                <ScoreChart view={view} width={620} />
              </div>
            </Card>
          </div>
          <div className="grid gap-3 md:grid-cols-2 xl:grid-cols-3">
            {view.entries.map((entry) => (
              <Card
                key={entry.record.id}
                className="flex flex-col gap-2 p-4"
                aria-label={entry.record.exam?.name ?? 'Sınav'}
              >
                <h3 className="font-semibold">{entry.record.exam?.name ?? '-'}</h3>
                <p className="text-xs text-app-muted">{formatDateLong(entry.record.created_at)}</p>
                <Link
                  className="text-sm underline"
                  to={`/general-exam/optical/exam-detail/report/${entry.record.id}`}
                >
                  Sınav raporunu aç
                </Link>
                <dl className="grid grid-cols-2 gap-1 text-sm">
                  {entry.lessons.map((lesson) => (
                    <div key={lesson.key} className="contents">
                      <dt>{lesson.name}</dt>
                      <dd className="text-right">{lesson.net.toFixed(2)}</dd>
                    </div>
                  ))}
                  <dt className="font-semibold">TOPLAM NET</dt>
                  <dd className="text-right font-semibold">{entry.totalNet.toFixed(2)}</dd>
                  <dt className="font-semibold">PUAN</dt>
                  <dd className="text-right font-semibold">{entry.score.toFixed(2)}</dd>
                </dl>
              </Card>
            ))}
          </div>
        </>
      )}
      {exporting
        ? createPortal(
            <div aria-hidden="true" className="pointer-events-none fixed top-0 -left-[10000px]">
              <HistoryExport ref={exportRef} view={view} studentName={studentName} />
            </div>,
            document.body,
          )
        : null}
    </div>
  );
}
