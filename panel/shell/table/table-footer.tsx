import type { SortBy } from '@shell/lists';
import { Pager } from './pager';
import { pageSizeChoices } from './pager-items';

export interface TableFooterProps {
  showSizes: boolean;
  sizes: readonly number[];
  limit: number;
  onLimit: (limit: number) => void;
  sort?: { value: SortBy; onChange: (value: SortBy) => void };
  total?: { count: number; noun: string };
  pager?: { page: number; count: number; onChange: (page: number) => void };
  disabled?: boolean;
}

const selectClass = 'h-8 rounded-md border border-app-border bg-app-surface px-2 text-sm disabled:opacity-50';

export function TableFooter({
  showSizes,
  sizes,
  limit,
  onLimit,
  sort,
  total,
  pager,
  disabled,
}: TableFooterProps) {
  if (!showSizes && !sort && !total && !pager) return null;
  return (
    <div className="flex flex-wrap items-center justify-between gap-3 border-t border-app-border px-4 py-3 text-sm">
      <div className="flex flex-wrap items-center gap-3">
        {showSizes ? (
          <label className="flex items-center gap-2">
            <span>Sayfa başına</span>
            <select
              aria-label="Sayfa başına kayıt sayısı"
              className={selectClass}
              value={limit}
              disabled={disabled}
              onChange={(event) => onLimit(Number(event.target.value))}
            >
              {pageSizeChoices(sizes, limit).map((size) => (
                <option key={size} value={size}>
                  {size}
                </option>
              ))}
            </select>
          </label>
        ) : null}
        {sort ? (
          <select
            aria-label="Sıralama"
            className={selectClass}
            value={sort.value}
            disabled={disabled}
            onChange={(event) => sort.onChange(event.target.value as SortBy)}
          >
            <option value="">Sırala</option>
            <option value="desc">Yeniden Eskiye</option>
            <option value="asc">Eskiden Yeniye</option>
          </select>
        ) : null}
        {total ? (
          <span className="text-app-muted">
            Toplam {total.count} {total.noun}
          </span>
        ) : null}
      </div>
      {pager ? (
        <Pager page={pager.page} count={pager.count} disabled={disabled} onChange={pager.onChange} />
      ) : null}
    </div>
  );
}
