import { useQuery, useQueryClient } from '@tanstack/react-query';
import { useEffect, useState } from 'react';
import { useNavigate } from 'react-router';
import { toast } from '@shell/api';
import { useConfirm } from '@shell/dialogs';
import { FilterItem } from '@shell/filters';
import { formatDateAs, formatMoney } from '@shell/format';
import { ListPage } from '@shell/list-page';
import { useListParams, type ListParams, type ListValues } from '@shell/lists';
import { platform } from '@shell/platform';
import {
  PrintArea,
  PrintField,
  PrintGrid,
  PrintHeader,
  PrintTable,
  PrintTitle,
  usePrintArea,
} from '@shell/platform/print-area';
import { usePermission } from '@shell/permissions';
import { useCompanyScope } from '@shell/session';
import { column, type TableColumn } from '@shell/table';
import { Alert, Button, Switch } from '@shell/ui';
import { openDocument, portalCredentials, type PortalCredentials } from '../api/earchive-calls';
import { bulkCount, isLocked, isOnline, paymentsWorkbook } from '../api/payment-actions';
import {
  debtInquiryQuery,
  paymentsQuery,
  useBulkDelete,
  useInvoiceFile,
  usePaymentDelete,
  type PaymentRow,
} from '../api/payment-calls';
import { BulkMethodDialog } from '../components/bulk-method-dialog';
import { DraftInvoiceSheet, type DraftTarget } from '../components/draft-invoice-sheet';
import { InvoiceUploadDialog } from '../components/invoice-upload-dialog';
import { DateFilter, MethodFilter, PeriodFilter, StudentFilter } from '../components/list-filters';
import { PaymentEditSheet } from '../components/payment-edit-sheet';
import { SelectionSummary } from '../components/selection-summary';
import { TransferDialog } from '../components/transfer-dialog';

const columns: TableColumn<PaymentRow>[] = [
  column.recordNo<PaymentRow>('id', 'Ödeme No.', { width: 100 }),
  column.custom<PaymentRow>('registration', 'Öğrenci', {
    render: (row) => row.registration?.name_lastname ?? '',
  }),
  column.custom<PaymentRow>('payment_method', 'Ödeme Yöntemi', {
    render: (row) => row.payment_method?.name ?? '',
  }),
  column.money<PaymentRow>('price', 'Tutar'),
  column.date<PaymentRow>('transaction_date', 'Ödeme Tarihi'),
  // In the column chooser; shown ones that do not fit move into the row's detail.
  column.text<PaymentRow>('payment_note', 'Not', { optional: 'hidden' }),
  column.date<PaymentRow>('expiration_date', 'Vade Tarihi', { optional: 'hidden' }),
  column.dateTime<PaymentRow>('created_at', 'Ödeme Oluşturma', { optional: 'hidden' }),
];

const TRANSFERRED_EDIT =
  'Daha önce virman işlemi gerçekleştirilen ödemede düzenle işlemi gerçekleştirilemez!';

const defaults = {
  page: 1,
  limit: 10,
  sortBy: 'desc',
  registration_id: '',
  payment_method_id: '',
  start_date: '',
  end_date: '',
  active_period: '',
  expiration_date: '',
  is_active_expire_date: false,
};

interface ReceiptData {
  payment: PaymentRow;
  title: string;
  remaining: number | undefined;
}

/**
 * The receipt of one payment with what the student still owes; React escapes every name and note it prints.
 * Its date is the payment's own transaction date.
 */
function Receipt({ payment, remaining }: ReceiptData) {
  return (
    <div className="space-y-4">
      <PrintHeader />
      <PrintTitle>Ödeme Dekontu</PrintTitle>
      <h3 className="font-semibold">Fatura Bilgileri</h3>
      <PrintGrid>
        <PrintField label="Adı Soyadı :" value={payment.registration?.name_lastname ?? ''} />
        <PrintField label="Adres :" value={payment.registration?.address ?? ''} />
        <PrintField label="Tarih :" value={formatDateAs(payment.transaction_date ?? '', 'dateLong')} />
        <PrintField label="Ödeme Türü :" value={payment.payment_method?.name ?? ''} />
        <PrintField label="Kalan Borç :" value={remaining === undefined ? '-' : formatMoney(remaining)} />
      </PrintGrid>
      <PrintTable
        columns={[
          { key: 'note', header: 'Açıklama', cell: (row: PaymentRow) => row.payment_note ?? '' },
          {
            key: 'price',
            header: 'Tutar',
            align: 'right',
            cell: (row: PaymentRow) => formatMoney(row.price),
          },
        ]}
        rows={[payment]}
      />
      <p className="text-right font-semibold">Toplam: {formatMoney(payment.price)}</p>
    </div>
  );
}

/**
 * The payments list: filters, receipts, edits, deletes one by one and in bulk, method changes, transfers and
 * invoice files. A transferred, online or invoiced payment keeps its money where it is.
 */
export default function PaymentsPage() {
  const { companyId } = useCompanyScope();
  const navigate = useNavigate();
  const queryClient = useQueryClient();
  const confirm = useConfirm();
  const mayCreate = usePermission('ROLE_FINANCE_PAYMENT_CREATE');
  const mayDelete = usePermission('ROLE_FINANCE_PAYMENT_DELETE');
  const list = useListParams({
    defaults,
    resetValues: defaults,
    autoKeys: ['is_active_expire_date'],
  });
  const filters = list as unknown as ListParams<ListValues>;
  const query = useQuery(paymentsQuery(companyId, list.applied));
  const remove = usePaymentDelete();
  const bulkDelete = useBulkDelete();
  const invoice = useInvoiceFile();
  const [selected, setSelected] = useState<PaymentRow[]>([]);
  const [editing, setEditing] = useState<PaymentRow | null>(null);
  const [moving, setMoving] = useState<PaymentRow | null>(null);
  const [uploading, setUploading] = useState<PaymentRow | null>(null);
  const [bulkMethod, setBulkMethod] = useState<readonly PaymentRow[] | null>(null);
  // Each print takes a fresh document title and the debt as it stands when printed.
  const [receipt, setReceipt] = useState<ReceiptData | null>(null);
  const { ref, print } = usePrintArea({ documentTitle: receipt?.title });
  useEffect(() => {
    if (receipt) print();
  }, [receipt, print]);

  // The e-archive invoice of a payment: drafted from the row, or previewed once it exists.
  const [invoiceDraft, setInvoiceDraft] = useState<{
    target: DraftTarget;
    credentials: PortalCredentials;
  } | null>(null);
  const draftInvoice = async (row: PaymentRow) => {
    const credentials = await portalCredentials(companyId);
    if (credentials)
      setInvoiceDraft({ target: { paymentId: row.id, registrationId: row.registration_id }, credentials });
  };

  const printReceipt = async (payment: PaymentRow) => {
    const answer = await queryClient.fetchQuery(debtInquiryQuery(companyId, payment.registration_id));
    const summary = typeof answer === 'object' ? answer.results : null;
    setReceipt({
      payment,
      title: `dekont-${Date.now()}`,
      remaining: summary ? Number(summary.remaining_debt ?? 0) : undefined,
    });
  };

  const confirmBulkDelete = (rows: readonly PaymentRow[], clear: () => void) =>
    void confirm({
      title: 'Toplu Ödeme Sil',
      tone: 'destructive',
      confirmLabel: `${rows.length} Ödemeyi Sil`,
      message: (
        <div className="grid gap-3">
          <Alert tone="danger" title="Dikkat!">
            {rows.length} adet ödemeyi silmek üzeresiniz. Bu işlem geri alınamaz.
          </Alert>
          <Alert tone="warning">
            <strong>Not:</strong> Online ödemeler (iyzico vb.) toplu silme işlemine dahil edilmez.
          </Alert>
          <SelectionSummary rows={rows} />
          {rows.length <= 5 ? (
            <div>
              <p className="font-medium">Silinecek ödemeler:</p>
              <ul className="list-disc pl-5">
                {rows.map((row) => (
                  <li key={row.id}>
                    {row.registration?.name_lastname ?? ''} - {formatMoney(row.price)}
                  </li>
                ))}
              </ul>
            </div>
          ) : null}
        </div>
      ),
      onConfirm: async () => {
        const answer = await bulkDelete.mutateAsync(rows.map((row) => row.id));
        toast.success(`${bulkCount(answer, 'deletedCount', rows.length)} adet ödeme başarıyla silindi.`);
        clear();
      },
    });

  return (
    <>
      <ListPage<PaymentRow, Record<string, never>>
        title="Ödemeler"
        noun="ödeme"
        columns={columns}
        list={list}
        query={query}
        excel={{ label: 'Excel', workbook: paymentsWorkbook }}
        table={{
          sortSelect: true,
          columnsKey: 'payments',
          layout: { foldColumns: true },
          selection: {
            selected,
            onChange: setSelected,
            isSelectable: (row) => !isOnline(row),
            noun: 'ödeme',
            hint: '(Online ödemeler silinemez)',
            actions: (rows, clear) => (
              <>
                {mayCreate ? (
                  <Button size="sm" variant="outline" onClick={() => setBulkMethod(rows)}>
                    Ödeme Yöntemi Değiştir
                  </Button>
                ) : null}
                {mayDelete ? (
                  <Button size="sm" variant="danger" onClick={() => confirmBulkDelete(rows, clear)}>
                    Seçilenleri Sil
                  </Button>
                ) : null}
              </>
            ),
          },
        }}
        headerActions={
          mayCreate ? (
            <Button onClick={() => navigate('/finance/operations/create')}>Ödeme Oluştur</Button>
          ) : null
        }
        filters={
          <>
            <StudentFilter list={filters} name="registration_id" label="Adı Soyadı:" id="payments-student" />
            <MethodFilter
              list={filters}
              name="payment_method_id"
              label="Ödeme Yöntemi:"
              id="payments-method"
            />
            <DateFilter list={filters} name="start_date" label="Başlangıç Tarihi:" id="payments-start" />
            <DateFilter list={filters} name="end_date" label="Bitiş Tarihi:" id="payments-end" />
            <PeriodFilter list={filters} name="active_period" label="Dönem:" id="payments-period" />
            <DateFilter list={filters} name="expiration_date" label="Vade Tarihi:" id="payments-expiration" />
            <FilterItem label="" htmlFor="payments-expiring">
              <Switch
                id="payments-expiring"
                label="Vade Tarihli Olanları Göster"
                checked={Boolean(list.draft.is_active_expire_date)}
                onCheckedChange={(on) => list.set('is_active_expire_date', on)}
              />
            </FilterItem>
          </>
        }
        rowActions={[
          { key: 'receipt', label: 'Dekont Yazdır', onSelect: (row) => void printReceipt(row) },
          {
            key: 'edit',
            label: 'Ödemeyi Düzenle',
            permission: 'ROLE_FINANCE_PAYMENT_EDIT',
            onSelect: (row) => (row.is_transfered ? toast.error(TRANSFERRED_EDIT) : setEditing(row)),
          },
          {
            key: 'delete',
            label: 'Ödemeyi Sil',
            tone: 'destructive',
            permission: 'ROLE_FINANCE_PAYMENT_DELETE',
            hidden: isOnline,
            disabled: isLocked,
            onSelect: (row) =>
              void confirm({
                title: 'Ödeme Sil',
                tone: 'destructive',
                confirmLabel: 'Sil',
                message: (
                  <>
                    <strong>{row.registration?.name_lastname}</strong> kişisinin{' '}
                    <strong>{formatMoney(row.price)}</strong> ödemesini iptal etmek istiyor musunuz?
                  </>
                ),
                successMessage: 'Ödeme başarıyla silindi.',
                onConfirm: () => remove.mutateAsync(row.id),
              }),
          },
          {
            key: 'transfer',
            label: 'Virman Yap',
            permission: 'ROLE_FINANCE_PAYMENT_EDIT',
            hidden: isOnline,
            disabled: (row) => Boolean(row.is_transfered),
            onSelect: setMoving,
          },
          {
            key: 'online',
            label: 'Online Ödeme Detayları',
            hidden: (row) => !isOnline(row),
            onSelect: (row) =>
              void navigate(`/finance/operations/online-details/${row.marketplace?.payment_id ?? ''}`, {
                state: { payment: row },
              }),
          },
          {
            key: 'invoice-view',
            label: 'Faturayı Görüntüle',
            hidden: (row) => !row.invoice_url,
            onSelect: (row) => row.invoice_url && platform.openExternal(row.invoice_url),
          },
          {
            key: 'invoice-delete',
            label: 'Faturayı Sil',
            hidden: (row) => !row.invoice_url,
            onSelect: (row) =>
              void confirm({
                title: 'Fatura Sil',
                tone: 'destructive',
                confirmLabel: 'Sil',
                message: (
                  <>
                    <strong>{row.registration?.name_lastname}</strong> kişisinin yüklenen faturasını silmek
                    istediğinize emin misiniz?
                  </>
                ),
                successMessage: 'Fatura başarıyla silindi.',
                onConfirm: () => invoice.remove.mutateAsync(row.id),
              }),
          },
          {
            key: 'earchive-view',
            label: 'E-Arşiv Faturayı Görüntüle',
            hidden: (row) => !row.invoice_number,
            onSelect: (row) =>
              void openDocument(
                companyId,
                'html',
                { invoiceOrUuid: row.invoice_number!, approvalStatus: 'auto' },
                `Fatura - ${row.registration?.name_lastname ?? ''}`,
              ).catch(() => undefined),
          },
          {
            key: 'invoice-upload',
            label: 'Fatura Yükle',
            hidden: (row) => Boolean(row.invoice_url),
            onSelect: setUploading,
          },
          {
            key: 'earchive-create',
            label: 'E-Arşiv Fatura Oluştur',
            permission: 'ROLE_FINANCE_PAYMENT_GIB_CREATE',
            hidden: (row) => Boolean(row.invoice_number || row.invoice_url),
            onSelect: (row) => void draftInvoice(row),
          },
        ]}
      />
      <DraftInvoiceSheet
        target={invoiceDraft?.target ?? null}
        credentials={invoiceDraft?.credentials ?? null}
        onClose={() => setInvoiceDraft(null)}
      />
      <PaymentEditSheet payment={editing} onClose={() => setEditing(null)} />
      <TransferDialog payment={moving} onClose={() => setMoving(null)} />
      <InvoiceUploadDialog payment={uploading} onClose={() => setUploading(null)} />
      <BulkMethodDialog
        rows={bulkMethod}
        onClose={() => setBulkMethod(null)}
        onDone={() => {
          setBulkMethod(null);
          setSelected([]);
        }}
      />
      {receipt ? (
        <PrintArea ref={ref}>
          <Receipt {...receipt} />
        </PrintArea>
      ) : null}
    </>
  );
}
