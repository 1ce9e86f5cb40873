import { cn } from '@shell/ui';
import { pagerItems } from './pager-items';

export interface PagerProps {
  page: number;
  count: number;
  disabled?: boolean;
  onChange: (page: number) => void;
}

const itemClass =
  'inline-flex h-8 min-w-8 items-center justify-center rounded-md px-2 text-sm disabled:pointer-events-none disabled:opacity-50';

export function Pager({ page, count, disabled, onChange }: PagerProps) {
  const go = (target: number) => {
    if (target >= 1 && target <= count && target !== page) onChange(target);
  };
  return (
    <nav aria-label="Sayfalama" className="flex items-center gap-1">
      <button
        type="button"
        className={cn(itemClass, 'hover:bg-zinc-100 dark:hover:bg-zinc-800')}
        aria-label="Önceki sayfa"
        disabled={disabled || page <= 1}
        onClick={() => go(page - 1)}
      >
        ‹
      </button>
      {pagerItems(page, count).map((item, index) =>
        item === 'gap' ? (
          <span key={`gap-${index}`} className="px-1 text-app-muted" aria-hidden="true">
            …
          </span>
        ) : (
          <button
            key={item}
            type="button"
            aria-label={`Sayfa ${item}`}
            aria-current={item === page ? 'page' : undefined}
            disabled={disabled}
            className={cn(
              itemClass,
              item === page ? 'bg-primary-600 text-white' : 'hover:bg-zinc-100 dark:hover:bg-zinc-800',
            )}
            onClick={() => go(item)}
          >
            {item}
          </button>
        ),
      )}
      <button
        type="button"
        className={cn(itemClass, 'hover:bg-zinc-100 dark:hover:bg-zinc-800')}
        aria-label="Sonraki sayfa"
        disabled={disabled || page >= count}
        onClick={() => go(page + 1)}
      >
        ›
      </button>
    </nav>
  );
}
