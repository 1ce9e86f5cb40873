import { forwardRef } from 'react';
import { formatMoney } from '@shell/format';
import { PrintArea, PrintField, PrintGrid, PrintHeader, PrintSection } from '@shell/platform/print-area';
import { detailRows, paidPercent } from '../api/registration-detail';
import type { DebtSummary } from '../api/registration-detail-query';
import type { Registration } from '../api/registration-types';

/** The registration as printed: letterhead, account tag, the four amounts and the detail rows. */
export const RegistrationPrintout = forwardRef<HTMLDivElement, { record: Registration; debt: DebtSummary }>(
  function RegistrationPrintout({ record, debt }, ref) {
    const parent = [record.parent_name_lastname, record.parent_email].filter(Boolean).join(' · ');
    return (
      <PrintArea ref={ref}>
        <PrintHeader showLogo={false} />
        <div className="mb-4">
          <p className="flex items-center gap-3 text-lg font-semibold">
            {record.name_lastname}{' '}
            <span className="rounded border border-zinc-500 px-2 py-0.5 text-xs font-medium">
              {record.account_info ? 'Aktif Hesap' : 'Aktif Hesabı Bulunmuyor'}
            </span>
          </p>
          {parent ? <p className="text-zinc-700">{parent}</p> : null}
        </div>
        <PrintGrid columns={4}>
          <PrintField
            boxed
            label="Kayıt Ücreti"
            value={record.registration_fee ? formatMoney(record.registration_fee) : '₺'}
          />
          <PrintField boxed label="Ödenen Ücret" value={formatMoney(debt.total_amount_paid ?? 0)} />
          <PrintField boxed label="Kalan Ücret" value={formatMoney(debt.remaining_debt ?? 0)} />
          <PrintField
            boxed
            label="Ödenen Yüzde"
            value={paidPercent(debt.total_amount_paid, debt.registration_fee)}
          />
        </PrintGrid>
        <PrintSection title="Kayıt Detayları">
          <PrintGrid columns={2}>
            {detailRows(record, (value) => String(value ?? ''), true).map((row) => (
              <PrintField key={row.label} label={row.label} value={row.value} />
            ))}
          </PrintGrid>
        </PrintSection>
      </PrintArea>
    );
  },
);
