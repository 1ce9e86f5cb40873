import { queryOptions, useMutation } from '@tanstack/react-query';
import { apiClient } from '@shell/api';
import { useCompanyScope } from '@shell/session';
import { showStudentInvoice } from './invoice-preview';
import { applicationKeys } from './keys';
import type { StudentInvoice } from './student-invoices';

export interface StudentInvoices {
  invoices: StudentInvoice[];
  /** The service's notes on what it could not read, shown above the list. */
  warnings: string[];
}

/** The student's invoices as the service finds them on the portal; kept five minutes, the scan is slow. */
export function studentInvoicesOptions(companyId: unknown, studentId: number) {
  return queryOptions({
    queryKey: applicationKeys.invoices(companyId, studentId),
    queryFn: async ({ signal }): Promise<StudentInvoices> => {
      const answer = (
        await apiClient.get<unknown>('/payments/gib/student/invoices', {
          params: { company_id: companyId, student_id: studentId },
          signal,
        })
      ).data as { invoices?: unknown; warnings?: unknown } | null;
      return {
        invoices: Array.isArray(answer?.invoices) ? (answer.invoices as StudentInvoice[]) : [],
        warnings: Array.isArray(answer?.warnings) ? (answer.warnings as string[]) : [],
      };
    },
    staleTime: 300_000,
  });
}

/** "Görüntüle": opens one invoice; a failure is toasted by the query cache. */
export function useInvoiceView() {
  const { companyId } = useCompanyScope();
  return useMutation({
    mutationFn: (row: StudentInvoice) => showStudentInvoice(row, companyId),
  });
}
