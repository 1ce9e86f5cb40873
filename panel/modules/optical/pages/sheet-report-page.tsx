import { useState } from 'react';
import { useParams } from 'react-router';
import { exportPdf } from '@shell/export';
import { PageHeader } from '@shell/frame';
import { warn } from '@shell/platform/log';
import { useInstitutionPrintInfo, usePrintArea } from '@shell/platform/print-area';
import { Button } from '@shell/ui';
import { useAnalyseOnce, useResultDetail } from '../api/reports';
import { asciiTurkish, sheetReportFileName } from '../api/transliterate';
import { BranchReportsButton } from '../components/branch-reports-button';
import { MatchStudentDialog } from '../components/match-student-dialog';
import { SheetReport } from '../components/sheet-report';

const resultIdOf = (text: string | undefined) => (text && /^\d+$/.test(text) ? Number(text) : null);

/** The evaluation report of one read sheet: shown, printed through the print kit and saved as PDF. */
export default function SheetReportPage() {
  const params = useParams();
  const resultId = resultIdOf(params.id);
  const query = useResultDetail(resultId);
  const record = query.data ?? null;
  const analysis = useAnalyseOnce(record, query.dataUpdatedAt);
  const institution = useInstitutionPrintInfo().name ?? '';
  const [matching, setMatching] = useState(false);
  const [saving, setSaving] = useState(false);
  const studentName = record?.registration?.name_lastname;
  const { ref, print } = usePrintArea({
    documentTitle: sheetReportFileName(studentName).replace(/\.pdf$/, ''),
  });

  if (resultId === null)
    return (
      <div className="flex flex-col gap-4">
        <PageHeader title="Sınav Sonuçları" />
        <p role="alert">Bir sorun oluştu. Lütfen sınav raporu oluşturmak için tekrar deneyin!</p>
      </div>
    );

  const savePdf = async () => {
    if (!ref.current) return;
    setSaving(true);
    try {
      await exportPdf(ref.current, {
        fileName: sheetReportFileName(studentName),
        textLayer: asciiTurkish,
        tolerateImages: true,
      });
    } catch (error) {
      warn('Sınav raporu', 'PDF oluşturulamadı.', error);
    } finally {
      setSaving(false);
    }
  };

  return (
    <div className="flex flex-col gap-4">
      <PageHeader
        title="Öğrenci Sınav Değerlendirme Raporu"
        loading={query.isLoading}
        actions={
          record ? (
            <>
              <Button variant="outline" onClick={() => setMatching(true)}>
                Eşleşmeyi Değiştir
              </Button>
              <BranchReportsButton record={record} institution={institution} />
              <Button variant="outline" loading={saving} onClick={() => void savePdf()}>
                PDF İndir
              </Button>
              <Button onClick={() => print()}>Yazdır</Button>
            </>
          ) : undefined
        }
      />
      {query.isLoading ? (
        <div className="h-64 animate-pulse rounded bg-app-border" aria-busy="true" aria-label="Yükleniyor" />
      ) : record ? (
        <div className="overflow-x-auto rounded border border-app-border">
          <SheetReport
            ref={ref}
            record={record}
            institution={institution}
            analysis={analysis}
            onMatch={() => setMatching(true)}
          />
        </div>
      ) : (
        <p role="alert">Bir sorun oluştu. Lütfen sınav raporu oluşturmak için tekrar deneyin!</p>
      )}
      {record ? <MatchStudentDialog open={matching} onOpenChange={setMatching} resultId={record.id} /> : null}
    </div>
  );
}
