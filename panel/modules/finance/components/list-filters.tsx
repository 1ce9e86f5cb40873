import { useQuery } from '@tanstack/react-query';
import { FilterItem } from '@shell/filters';
import type { ListParams, ListValues } from '@shell/lists';
import { useCompanyScope } from '@shell/session';
import { DateField, Input } from '@shell/ui';
import { fieldControlClasses } from '@shell/ui/input';
import { PeriodPicker, StudentPicker } from '@modules/applications';
import { paymentMethodsQuery } from '../api/payment-calls';

// The filter items the finance lists share; each edits one key of the list's draft, a cleared one sends ''.
type Props = { list: ListParams<ListValues>; name: string; label: string; id: string };

const numberOrEmpty = (value: unknown): number | '' => (value === '' || value == null ? '' : Number(value));

export function StudentFilter({ list, name, label, id }: Props) {
  return (
    <FilterItem label={label} htmlFor={id}>
      <StudentPicker
        id={id}
        lookup={{ withPeriod: true }}
        placeholder="Öğrenci adı seçin"
        clearable
        value={numberOrEmpty(list.draft[name])}
        onValueChange={(value) => list.set(name, value === '' ? '' : Number(value))}
      />
    </FilterItem>
  );
}

export function PeriodFilter({ list, name, label, id, placeholder }: Props & { placeholder?: string }) {
  return (
    <FilterItem label={label} htmlFor={id}>
      <PeriodPicker
        id={id}
        placeholder={placeholder}
        value={numberOrEmpty(list.draft[name])}
        onValueChange={(value) => list.set(name, value)}
      />
    </FilterItem>
  );
}

export function MethodFilter({ list, name, label, id }: Props) {
  const { companyId } = useCompanyScope();
  const methods = useQuery(paymentMethodsQuery(companyId)).data ?? [];
  return (
    <FilterItem label={label} htmlFor={id}>
      <select
        id={id}
        className={fieldControlClasses}
        value={String(list.draft[name] ?? '')}
        onChange={(event) => list.set(name, event.target.value === '' ? '' : Number(event.target.value))}
      >
        <option value="">Tüm Yöntemler</option>
        {methods.map((method) => (
          <option key={method.id} value={method.id}>
            {method.name}
          </option>
        ))}
      </select>
    </FilterItem>
  );
}

export function NumberFilter({ list, name, label, id }: Props) {
  return (
    <FilterItem label={label} htmlFor={id}>
      <Input
        id={id}
        type="number"
        min={0}
        placeholder="0"
        value={String(list.draft[name] ?? '')}
        onChange={(event) => list.set(name, event.target.value)}
      />
    </FilterItem>
  );
}

export function DateFilter({ list, name, label, id }: Props) {
  return (
    <FilterItem label={label} htmlFor={id}>
      <DateField
        id={id}
        value={String(list.draft[name] ?? '')}
        onValueChange={(value) => list.set(name, value)}
      />
    </FilterItem>
  );
}
