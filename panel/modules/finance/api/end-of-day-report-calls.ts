import { useMutation } from '@tanstack/react-query';
import { apiClient } from '@shell/api';
import { useCompanyScope } from '@shell/session';
import { reportOf, type EndOfDayReport } from './end-of-day-report';

export interface ReportRange {
  start: string;
  end: string;
}

/** Asks for the end-of-day report of a range of days. */
export function useEndOfDayReport(onReport: (report: EndOfDayReport | null, range: ReportRange) => void) {
  const { companyId } = useCompanyScope();
  return useMutation({
    mutationFn: async (range: ReportRange) =>
      reportOf(
        (
          await apiClient.post<unknown>('/payments/end-of-day-report', {
            start_date: range.start,
            end_date: range.end,
            company_id: companyId,
          })
        ).data,
      ),
    onSuccess: onReport,
  });
}
