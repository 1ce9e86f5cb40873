import { useQuery } from '@tanstack/react-query';
import { useEffect, useState } from 'react';
import { useNavigate } from 'react-router';
import { formatDateAs, formatMoney } from '@shell/format';
import { ListPage } from '@shell/list-page';
import { useListParams } from '@shell/lists';
import { FilterItem } from '@shell/filters';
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
import { Button, Input } from '@shell/ui';
import { openDocument, portalCredentials, type PortalCredentials } from '../api/earchive-calls';
import { paymentsQuery, usePaymentDelete, type PaymentRow } from '../api/payment-calls';
import { DraftInvoiceSheet, type DraftTarget } from '../components/draft-invoice-sheet';

const columns: TableColumn<PaymentRow>[] = [
  column.number<PaymentRow>('id', 'Ödeme No.', { width: 100 }),
  column.custom<PaymentRow>('registration', 'Öğrenci', {
    render: (row) => row.registration?.name_lastname ?? '',
  }),
  column.custom<PaymentRow>('payment_method', 'Ödeme Yöntemi', {
    render: (row) => row.payment_method?.name ?? '',
  }),
  column.money<PaymentRow>('price', 'Tutar'),
  column.text<PaymentRow>('payment_note', 'Not'),
  column.date<PaymentRow>('expiration_date', 'Vade Tarihi'),
  column.date<PaymentRow>('transaction_date', 'Ödeme Tarihi'),
  column.dateTime<PaymentRow>('created_at', 'Ödeme Oluşturma'),
];

/** The receipt of one payment; React escapes every name and note it prints. Its date is the payment's own. */
function Receipt({ payment }: { payment: PaymentRow }) {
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

/** The payments list: filters, receipts and deletion; a transferred, online or invoiced payment stays put. */
export default function PaymentsPage() {
  const { companyId } = useCompanyScope();
  const navigate = useNavigate();
  const mayCreate = usePermission('ROLE_FINANCE_PAYMENT_CREATE');
  const list = useListParams({
    defaults: { page: 1, limit: 10, sortBy: 'desc', start_date: '', end_date: '', expiration_date: '' },
  });
  const query = useQuery(paymentsQuery(companyId, list.applied));
  const remove = usePaymentDelete();
  // Each print takes a fresh document title.
  const [receipt, setReceipt] = useState<{ payment: PaymentRow; title: string } | null>(null);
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
  const locked = (row: PaymentRow) => Boolean(row.is_transfered || row.marketplace || row.invoice_number);

  return (
    <>
      <ListPage<PaymentRow, Record<string, never>>
        title="Ödemeler"
        noun="ödeme"
        columns={columns}
        list={list}
        query={query}
        table={{ sortSelect: true }}
        headerActions={
          mayCreate ? (
            <Button onClick={() => navigate('/finance/operations/create')}>Ödeme Oluştur</Button>
          ) : null
        }
        filters={
          <>
            <FilterItem label="Başlangıç Tarihi:" htmlFor="payments-start">
              <Input
                id="payments-start"
                type="date"
                value={String(list.draft.start_date ?? '')}
                onChange={(e) => list.set('start_date', e.target.value)}
              />
            </FilterItem>
            <FilterItem label="Bitiş Tarihi:" htmlFor="payments-end">
              <Input
                id="payments-end"
                type="date"
                value={String(list.draft.end_date ?? '')}
                onChange={(e) => list.set('end_date', e.target.value)}
              />
            </FilterItem>
            <FilterItem label="Vade Tarihi:" htmlFor="payments-expiration">
              <Input
                id="payments-expiration"
                type="date"
                value={String(list.draft.expiration_date ?? '')}
                onChange={(e) => list.set('expiration_date', e.target.value)}
              />
            </FilterItem>
          </>
        }
        rowActions={[
          {
            key: 'receipt',
            label: 'Dekont Yazdır',
            onSelect: (row) => setReceipt({ payment: row, title: `dekont-${Date.now()}` }),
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
            key: 'earchive-create',
            label: 'E-Arşiv Fatura Oluştur',
            permission: 'ROLE_FINANCE_PAYMENT_GIB_CREATE',
            hidden: (row) => Boolean(row.invoice_number || row.invoice_url),
            onSelect: (row) => void draftInvoice(row),
          },
        ]}
        remove={{
          permission: 'ROLE_FINANCE_PAYMENT_DELETE',
          hidden: (row) => Boolean(row.marketplace),
          disabled: locked,
          title: 'Ödeme Sil',
          message: (row) => (
            <>
              <strong>{row.registration?.name_lastname}</strong> kişisinin{' '}
              <strong>{formatMoney(row.price)}</strong> ödemesini iptal etmek istiyor musunuz?
            </>
          ),
          success: 'Ödeme başarıyla silindi.',
          run: (row) => remove.mutateAsync(row.id),
        }}
      />
      <DraftInvoiceSheet
        target={invoiceDraft?.target ?? null}
        credentials={invoiceDraft?.credentials ?? null}
        onClose={() => setInvoiceDraft(null)}
      />
      {receipt ? (
        <PrintArea ref={ref}>
          <Receipt payment={receipt.payment} />
        </PrintArea>
      ) : null}
    </>
  );
}
