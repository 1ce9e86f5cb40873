import { useQuery } from '@tanstack/react-query';
import { forwardRef, type SelectHTMLAttributes } from 'react';
import { useCompanyScope } from '@shell/session';
import { cn } from '@shell/ui';
import { fieldControlClasses } from '@shell/ui/input';
import { accountLabel, banksQuery, cashesQuery, type AccountType } from '../api/accounts';

export interface AccountSelectProps extends Omit<
  SelectHTMLAttributes<HTMLSelectElement>,
  'value' | 'onChange'
> {
  type: AccountType;
  value: string | null | undefined;
  onValueChange: (key: string) => void;
  placeholder: string;
  emptyText: string;
}

/** A native picker of the institution's registers or bank accounts ("K-1 - Merkez Kasa"); the value is the key. */
export const AccountSelect = forwardRef<HTMLSelectElement, AccountSelectProps>(function AccountSelect(
  { type, value, onValueChange, placeholder, emptyText, className, disabled, ...rest },
  ref,
) {
  const { companyId } = useCompanyScope();
  const cashes = useQuery({ ...cashesQuery(companyId), enabled: type === 'cash' });
  const banks = useQuery({ ...banksQuery(companyId), enabled: type === 'bank' });
  const rows = (type === 'bank' ? banks.data : cashes.data) ?? [];
  const loading = type === 'bank' ? banks.isLoading : cashes.isLoading;
  return (
    <select
      ref={ref}
      className={cn(fieldControlClasses, 'h-9', className)}
      disabled={disabled || loading}
      {...rest}
      value={value ?? ''}
      onChange={(event) => onValueChange(event.target.value)}
    >
      <option value="" disabled>
        {rows.length === 0 && !loading ? emptyText : placeholder}
      </option>
      {rows.map((row) => (
        <option key={row.unique_id} value={row.unique_id}>
          {accountLabel(row)}
        </option>
      ))}
    </select>
  );
});
