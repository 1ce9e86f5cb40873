import { formatDate, formatMoney } from '@shell/format';
import { makePlan, termsOf, type PlanContext } from '../api/instalment-plan';
import type { DefiniteValues } from '../api/definite-registration';

/** The instalments the registration's terms will produce, shown before it is saved. */
export function PlanPreview({ values, context }: { values: DefiniteValues; context: PlanContext }) {
  const terms = termsOf(values, context);
  const rows = terms ? makePlan(terms) : [];
  return (
    <section aria-labelledby="plan-preview-title" className="rounded-md border border-app-border p-3">
      <h3 id="plan-preview-title" className="mb-2 text-sm font-semibold">
        Ödeme Planı Önizlemesi
      </h3>
      {rows.length === 0 ? (
        <p className="text-sm text-app-muted">
          Kayıt ücreti, taksit, düzenli ödeme günü ve taksit vade aralığı girildiğinde taksitler burada
          görünür.
        </p>
      ) : (
        <table className="w-full text-sm tabular-nums" aria-labelledby="plan-preview-title">
          <thead>
            <tr className="text-left text-app-muted">
              <th scope="col" className="py-1 font-medium">
                Taksit
              </th>
              <th scope="col" className="py-1 font-medium">
                Son Ödeme Tarihi
              </th>
              <th scope="col" className="py-1 text-right font-medium">
                Tutar
              </th>
            </tr>
          </thead>
          <tbody>
            {rows.map((row) => (
              <tr key={row.number} className="border-t border-app-border">
                <td className="py-1">{row.number}. Taksit</td>
                <td className="py-1">{formatDate(row.due)}</td>
                <td className="py-1 text-right">{formatMoney(row.amountKurus / 100)}</td>
              </tr>
            ))}
          </tbody>
          <tfoot>
            <tr className="border-t border-app-border font-semibold">
              <td className="py-1" colSpan={2}>
                Toplam
              </td>
              <td className="py-1 text-right">{formatMoney(terms!.feeKurus / 100)}</td>
            </tr>
          </tfoot>
        </table>
      )}
    </section>
  );
}
