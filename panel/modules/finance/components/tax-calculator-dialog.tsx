import { useState } from 'react';
import { formatMoney } from '@shell/format';
import { Button, Dialog, DialogContent, Field, MoneyInput } from '@shell/ui';
import { splitGross, VAT_RATES } from '../api/invoice-draft';
import { NativeSelect } from './native-select';

const tl = (value: number) => formatMoney(value).replace('₺', 'TL');

/** "KDV Hesaplama": the price before tax and the tax of a price that includes it. */
export function TaxCalculatorDialog({
  open,
  onOpenChange,
}: {
  open: boolean;
  onOpenChange: (open: boolean) => void;
}) {
  const [gross, setGross] = useState<number | null>(null);
  const [rate, setRate] = useState(20);
  const result = gross === null ? null : splitGross(gross, rate);
  return (
    <Dialog open={open} onOpenChange={onOpenChange}>
      <DialogContent
        title="KDV Hesaplama"
        size="md"
        footer={
          <Button variant="outline" onClick={() => onOpenChange(false)}>
            Kapat
          </Button>
        }
      >
        <div className="grid gap-3">
          <Field label="KDV Dahil Fiyat">
            <MoneyInput value={gross} onChange={setGross} />
          </Field>
          <Field label="KDV Oranı (%)">
            <NativeSelect value={rate} onChange={(e) => setRate(Number(e.target.value))}>
              {VAT_RATES.map((r) => (
                <option key={r} value={r}>
                  {r}
                </option>
              ))}
            </NativeSelect>
          </Field>
          {result ? (
            <dl className="grid grid-cols-2 gap-2 text-sm" aria-live="polite">
              <dt>KDV Hariç Fiyat</dt>
              <dd className="font-semibold">{tl(result.net)}</dd>
              <dt>KDV Tutarı</dt>
              <dd className="font-semibold">{tl(result.tax)}</dd>
            </dl>
          ) : null}
        </div>
      </DialogContent>
    </Dialog>
  );
}
