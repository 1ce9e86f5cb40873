import { useRef, useState } from 'react';
import { createPortal } from 'react-dom';
import { useQueryClient } from '@tanstack/react-query';
import { toast } from '@shell/api';
import { exportPdf } from '@shell/export';
import { useCompanyScope } from '@shell/session';
import { Button } from '@shell/ui';
import { examSheetsOptions, type ReportRecord } from '../api/reports';
import { branchSheets } from '../api/branch-sheets';
import { asciiTurkish } from '../api/transliterate';
import { SheetReport } from './sheet-report';

/** Every matched sheet of this exam whose student is in the same branch, one report after another in one PDF. */
export function BranchReportsButton({ record, institution }: { record: ReportRecord; institution: string }) {
  const { companyId } = useCompanyScope();
  const queryClient = useQueryClient();
  const [sheets, setSheets] = useState<ReportRecord[] | null>(null);
  const [branchName, setBranchName] = useState('');
  const host = useRef<HTMLDivElement>(null);
  const disabled = !record.registration?.branch || sheets !== null;

  const run = async () => {
    try {
      const all = await queryClient.fetchQuery(examSheetsOptions(companyId, record.exam_id));
      const chosen = branchSheets(all, record);
      setBranchName(chosen.branchName);
      setSheets(chosen.sheets);
      // Drawn first, then rendered to pages.
      await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
      if (!host.current) return;
      // One report after another, each from a new page.
      await exportPdf(
        [...host.current.children].filter((child): child is HTMLElement => child instanceof HTMLElement),
        {
          fileName: `${chosen.branchName || 'Şube'} Sınav Raporları.pdf`,
          textLayer: asciiTurkish,
          tolerateImages: true,
        },
      );
      toast.success(`${chosen.sheets.length} öğrencinin raporu tek PDF olarak kaydedildi.`);
    } catch (error) {
      toast.error(
        error instanceof Error && error.message ? error.message : 'Rapor oluşturulurken bir hata oluştu',
      );
    } finally {
      setSheets(null);
    }
  };

  return (
    <>
      <Button variant="outline" disabled={disabled} loading={sheets !== null} onClick={() => void run()}>
        Şubenin Tüm Raporları (PDF)
      </Button>
      {sheets
        ? createPortal(
            <div aria-hidden="true" className="pointer-events-none fixed top-0 -left-[10000px] w-[900px]">
              <div ref={host} data-branch-reports={branchName}>
                {sheets.map((sheet) => (
                  <SheetReport key={sheet.id} record={sheet} institution={institution} withImages={false} />
                ))}
              </div>
            </div>,
            document.body,
          )
        : null}
    </>
  );
}
