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
