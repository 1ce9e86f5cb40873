import type { FormEvent, ReactNode } from 'react';
import type { ListParams } from '@shell/lists';
import { Button, Label } from '@shell/ui';

export interface FilterBarProps {
  // Filters read only `apply` and `reset` of any list.
  list: Pick<ListParams<any>, 'apply' | 'reset' | 'page'>; // eslint-disable-line @typescript-eslint/no-explicit-any
  children: ReactNode;
  /** Asked when "Filtrele" changed nothing on page 1, so that it still refreshes. */
  onRefetch?: () => void;
  actions?: ReactNode;
  resetLabel?: string | false;
  submitLabel?: string;
  busy?: boolean;
}

/** Filter controls in a grid of four columns (two on small screens, one on phones). */
export function FilterBar({
  list,
  children,
  onRefetch,
  actions,
  resetLabel = 'Temizle',
  submitLabel = 'Filtrele',
  busy,
}: FilterBarProps) {
  const submit = (event: FormEvent) => {
    event.preventDefault();
    const onFirstPage = list.page === 1;
    if (!list.apply() && onFirstPage) onRefetch?.();
  };
  return (
    <form
      role="search"
      onSubmit={submit}
      className="grid grid-cols-1 gap-3 px-4 py-3 sm:grid-cols-2 lg:grid-cols-4"
    >
      {children}
      <div className="flex flex-wrap items-end justify-end gap-2 sm:col-span-2 lg:col-span-4">
        {actions}
        {resetLabel !== false ? (
          <Button type="button" variant="outline" onClick={list.reset} disabled={busy}>
            {resetLabel}
          </Button>
        ) : null}
        <Button type="submit" loading={busy}>
          {submitLabel}
        </Button>
      </div>
    </form>
  );
}

export interface FilterItemProps {
  label: string;
  htmlFor?: string;
  children: ReactNode;
}

export function FilterItem({ label, htmlFor, children }: FilterItemProps) {
  return (
    <div className="flex flex-col gap-1.5">
      <Label htmlFor={htmlFor}>{label}</Label>
      {children}
    </div>
  );
}
