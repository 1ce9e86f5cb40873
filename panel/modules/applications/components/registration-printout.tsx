import { forwardRef } from 'react';
import { formatMoney } from '@shell/format';
import { PrintArea, PrintField, PrintGrid, PrintHeader, PrintTitle } from '@shell/platform/print-area';
import { detailRows, paidPercent } from '../api/registration-detail';
import type { DebtSummary } from '../api/registration-detail-query';
import type { Registration } from '../api/registration-types';

/** The registration as printed: letterhead, account tag, the four amounts and the detail rows. */
export const RegistrationPrintout = forwardRef<HTMLDivElement, { record: Registration; debt: DebtSummary }>(
  function RegistrationPrintout({ record, debt }, ref) {
    return (
      <PrintArea ref={ref}>
        <PrintHeader />
        <p className="text-lg font-semibold">
          {record.name_lastname}{' '}
          <span className="rounded border border-zinc-400 px-2 text-xs">
            {record.account_info ? 'Aktif Hesap' : 'Aktif Hesabı Bulunmuyor'}
          </span>
        </p>
        <p>
          {record.parent_name_lastname} {record.parent_email}
        </p>
        <PrintGrid columns={4}>
          <PrintField
            label="Kayıt Ücreti"
            value={record.registration_fee ? formatMoney(record.registration_fee) : '₺'}
          />
          <PrintField label="Ödenen Ücret" value={formatMoney(debt.total_amount_paid ?? 0)} />
          <PrintField label="Kalan Ücret" value={formatMoney(debt.remaining_debt ?? 0)} />
          <PrintField
            label="Ödenen Yüzde"
            value={paidPercent(debt.total_amount_paid, debt.registration_fee)}
          />
        </PrintGrid>
        <PrintTitle>Kayıt Detayları</PrintTitle>
        <PrintGrid columns={2}>
          {detailRows(record, (value) => String(value ?? ''), true).map((row) => (
            <PrintField key={row.label} label={row.label} value={row.value} />
          ))}
        </PrintGrid>
      </PrintArea>
    );
  },
);
