import { formatMoney } from '@shell/format';
import { selectionTotal } from '../api/payment-actions';
import type { PaymentRow } from '../api/payment-calls';

/** What both bulk dialogs show of the selection: how many and how much. */
export function SelectionSummary({ rows }: { rows: readonly PaymentRow[] }) {
  return (
    <dl className="grid grid-cols-[auto_1fr] gap-x-3 gap-y-1 text-sm">
      <dt className="font-medium">Seçili Ödeme Sayısı:</dt>
      <dd>{rows.length}</dd>
      <dt className="font-medium">Toplam Tutar:</dt>
      <dd>{formatMoney(selectionTotal(rows))}</dd>
    </dl>
  );
}
