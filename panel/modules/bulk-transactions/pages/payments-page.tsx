import { paymentFields } from '../fields/import-fields';
import { BulkPage } from './bulk-page';

export default function BulkPaymentsPage() {
  return (
    <BulkPage
      kind="payments"
      title="Toplu Ödeme İşlemleri"
      uploadTitle="Ödeme Verilerini Yükle"
      fields={paymentFields}
    />
  );
}
