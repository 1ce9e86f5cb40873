import { formatMoney } from '@shell/format';
import { Badge, type BadgeTone } from '@shell/ui';
import { toKurus } from '../api/money';

/** Success above zero, primary at zero, destructive below. */
export function balanceTone(value: unknown): BadgeTone {
  const kurus = toKurus(value);
  return kurus > 0 ? 'success' : kurus < 0 ? 'danger' : 'primary';
}

export function BalanceBadge({ value, prefix = '' }: { value: unknown; prefix?: string }) {
  return (
    <Badge tone={balanceTone(value)} className="tabular-nums">
      {prefix}
      {formatMoney(toKurus(value) / 100)}
    </Badge>
  );
}
