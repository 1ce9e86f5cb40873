import { useQuery } from '@tanstack/react-query';
import { formatDateAs, formatMoney } from '@shell/format';
import { useCompanyScope } from '@shell/session';
import { DataTable, column } from '@shell/table';
import { Alert, Badge, Button, Spinner } from '@shell/ui';
import { studentInvoicesOptions, useInvoiceView } from '../api/student-invoice-calls';
import { invoiceStatus, type StudentInvoice } from '../api/student-invoices';

/** The student's invoices as the service finds them, with its warnings. */
export function InvoicesTab({ studentId }: { studentId: number }) {
  const { companyId } = useCompanyScope();
  const invoices = useQuery(studentInvoicesOptions(companyId, studentId));
  const busy = invoices.isFetching;
  const viewing = useInvoiceView();
  const keyOf = (row: StudentInvoice) => row.uuid ?? `upload-${row.payment_id ?? ''}`;
  const opening = viewing.isPending && viewing.variables ? keyOf(viewing.variables) : null;
  const view = (row: StudentInvoice) => viewing.mutate(row);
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
          error={invoices.error}
          onRetry={() => void invoices.refetch()}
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
