import { Suspense, useState } from 'react';
import { useQuery, useQueryClient } from '@tanstack/react-query';
import { PageHeader } from '@shell/frame';
import { listQueryOptions, useListParams } from '@shell/lists';
import { usePermission } from '@shell/permissions';
import { useCompanyScope } from '@shell/session';
import { SpreadsheetImportDialog, type ImportField } from '@shell/spreadsheet-import';
import { DataTable, column } from '@shell/table';
import { Button } from '@shell/ui';
import { downloadTemplate, uploadRows } from '../api/bulk-calls';
import { bulkKeys, staleAfterImport, type BulkKind } from '../api/keys';
import { useLookups, type Lookups } from '../api/lookups-query';

export interface HistoryRow {
  id: number;
  type?: string;
  successful_transaction?: number;
  failed_transaction?: number;
  total_transaction?: number;
  transaction_status?: boolean;
  created_at?: string;
}

const columns = [
  column.text<HistoryRow>('id', 'İşlem No.', { width: 110 }),
  column.text<HistoryRow>('type', 'Kayıt Tipi'),
  column.number<HistoryRow>('successful_transaction', 'Başarılı İşlem Sayısı', { align: 'center' }),
  column.number<HistoryRow>('failed_transaction', 'Başarısız İşlem Sayısı', { align: 'center' }),
  column.number<HistoryRow>('total_transaction', 'Toplam İşlem Sayısı', { align: 'center' }),
  column.badge<HistoryRow>('transaction_status', 'İşlem Durumu', {
    badge: (row) =>
      row.transaction_status === true
        ? { tone: 'success', text: 'Tamamlandı' }
        : { tone: 'warning', text: 'Devam ediyor' },
  }),
  column.dateTime<HistoryRow>('created_at', 'Oluşturma Tarihi'),
];

export interface BulkPageProps {
  kind: BulkKind;
  title: string;
  uploadTitle: string;
  fields: (lookups: Lookups) => ImportField[];
}

/** Template download, the import dialog and the history of earlier imports. */
export function BulkPage({ kind, title, uploadTitle, fields }: BulkPageProps) {
  const { companyId } = useCompanyScope();
  const queryClient = useQueryClient();
  const canImport = usePermission('ROLE_BULK_TRANSACTION_REGISTRATION_CREATE');
  const [downloading, setDownloading] = useState(false);
  const [importing, setImporting] = useState(false);
  const list = useListParams({ defaults: { page: 1, limit: 10, sortBy: 'desc' } });
  const history = useQuery(
    listQueryOptions<HistoryRow>({
      namespace: bulkKeys.all[0],
      name: `${kind}-history`,
      path: `/bulk-transactions/${kind}/list`,
      companyId,
      applied: list.applied,
    }),
  );
  const { lookups } = useLookups(kind);

  const download = async () => {
    setDownloading(true);
    try {
      await downloadTemplate(kind, companyId);
    } catch {
      // The failure has been shown as a toast.
    } finally {
      setDownloading(false);
    }
  };

  return (
    <div className="flex flex-col gap-4">
      <PageHeader
        title={title}
        actions={
          <>
            <Button variant="outline" loading={downloading} onClick={download}>
              Şablon İndir
            </Button>
            {canImport ? <Button onClick={() => setImporting(true)}>Toplu İşlem</Button> : null}
          </>
        }
      />
      <DataTable
        label={title}
        columns={columns}
        data={history.data}
        list={list}
        isLoading={history.isLoading}
        isFetching={history.isFetching}
        error={history.error}
        onRetry={() => void history.refetch()}
        noun="işlem"
        sortSelect
      />
      {importing ? (
        <Suspense fallback={null}>
          <SpreadsheetImportDialog
            open
            fields={fields(lookups)}
            maxRecords={2000}
            texts={{ uploadStep: { title: uploadTitle } }}
            onClose={() => setImporting(false)}
            onSubmit={async (result) => {
              await uploadRows(kind, companyId, result);
              await queryClient.invalidateQueries({ queryKey: bulkKeys.history(kind) });
              const roots = staleAfterImport[kind];
              await queryClient.invalidateQueries({
                predicate: (query) =>
                  roots.includes(String(query.queryKey[0])) ||
                  (query.queryKey[0] === bulkKeys.all[0] && query.queryKey[1] === 'lookup'),
                refetchType: 'none',
              });
            }}
          />
        </Suspense>
      ) : null}
    </div>
  );
}
