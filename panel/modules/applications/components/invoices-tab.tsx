import { useState } from 'react';
import { useQuery } from '@tanstack/react-query';
import { apiClient } from '@shell/api';
import { formatDateAs, formatMoney } from '@shell/format';
import { useCompanyScope } from '@shell/session';
import { DataTable, column } from '@shell/table';
import { Alert, Badge, Button, Spinner } from '@shell/ui';
import { showStudentInvoice } from '../api/invoice-preview';

export interface StudentInvoice {
  uuid?: string;
  source?: string;
  invoice_url?: string;
  documentNumber?: string;
  documentType?: string;
  date?: string;
  buyer?: string;
  buyer_type?: string;
  taxOrIdentityNumber?: string;
  total?: number;
  payment_id?: number;
  approvalStatus?: string;
  not_found?: boolean;
}

/** The badge text of an invoice's state. */
export function invoiceStatus(row: StudentInvoice): string {
  if (row.source === 'upload') return 'Yüklenen Dosya';
  if (row.not_found) return "GİB'de Bulunamadı";
  if (row.approvalStatus === 'Onaylandı') return 'İmzalı';
  if (row.approvalStatus === 'Onaylanmadı') return 'Taslak';
  return row.approvalStatus || 'Bilinmiyor';
}

/** The student's invoices as the service finds them, with its warnings. */
export function InvoicesTab({ studentId }: { studentId: number }) {
  const { companyId } = useCompanyScope();
  const invoices = useQuery({
    queryKey: ['applications', 'invoices', companyId, studentId],
    queryFn: async ({ signal }) => {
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
  const busy = invoices.isFetching;
  const [opening, setOpening] = useState<string | null>(null);
  const keyOf = (row: StudentInvoice) => row.uuid ?? `upload-${row.payment_id ?? ''}`;
  const view = (row: StudentInvoice) => {
    setOpening(keyOf(row));
    // Failures of the document call are shown by the API client.
    void showStudentInvoice(row, companyId)
      .catch(() => undefined)
      .finally(() => setOpening(null));
  };
  return (
    <div className="flex flex-col gap-3">
      {(invoices.data?.warnings ?? []).map((warning) => (
        <Alert key={warning} tone="warning">
          {warning}
        </Alert>
      ))}
      {busy ? (
        <p className="text-sm text-app-muted">
          Faturalar GİB üzerinden taranıyor, bu işlem kayıt süresine göre biraz zaman alabilir...
        </p>
      ) : (
        <DataTable<StudentInvoice>
          label="Faturalar"
          data={invoices.data?.invoices ?? []}
          pageSizes={false}
          rowId={(row, index) => row.uuid ?? `upload-${row.payment_id ?? ''}-${index}`}
          empty={{ message: 'Bu öğrenciye ait fatura bulunamadı.' }}
          toolbar={
            <Button variant="outline" onClick={() => void invoices.refetch()}>
              Yenile
            </Button>
          }
          columns={[
            column.text<StudentInvoice>('documentNumber', 'Belge No.', {
              value: (row) => (row.source === 'upload' ? '-' : (row.documentNumber ?? '-')),
            }),
            column.custom<StudentInvoice>('date', 'Tarih', {
              render: (row) => (row.date ? formatDateAs(row.date, 'date') : '-'),
            }),
            column.text<StudentInvoice>('buyer', 'Alıcı', { value: (row) => row.buyer ?? '-' }),
            column.custom<StudentInvoice>('total', 'Fatura Tutarı', {
              render: (row) => (row.total === undefined ? '-' : formatMoney(row.total)),
            }),
            column.custom<StudentInvoice>('status', 'Durumu', {
              render: (row) => <Badge>{invoiceStatus(row)}</Badge>,
            }),
          ]}
          rowActions={(row) => [
            {
              key: 'view',
              label: 'Görüntüle',
              icon: opening === keyOf(row) ? <Spinner /> : undefined,
              hidden: row.not_found === true,
              disabled: opening === keyOf(row),
              onSelect: view,
            },
          ]}
        />
      )}
    </div>
  );
}
