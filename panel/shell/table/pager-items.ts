export type PagerItem = number | 'gap';

/** Page numbers to show for page `page` of `count`, one neighbour each side, gaps as "…". */
export function pagerItems(page: number, count: number): PagerItem[] {
  if (count <= 7) return Array.from({ length: Math.max(count, 0) }, (_, i) => i + 1);
  const p = Math.min(Math.max(page, 1), count);
  let start = p - 1;
  let end = p + 1;
  if (start <= 3) {
    start = 2;
    end = 5;
  } else if (end >= count - 2) {
    start = count - 4;
    end = count - 1;
  }
  const items: PagerItem[] = [1];
  if (start > 2) items.push('gap');
  for (let n = start; n <= end; n += 1) items.push(n);
  if (end < count - 1) items.push('gap');
  items.push(count);
  return items;
}

/** Pages of a server list: the envelope's count when positive, else from the total, at least 1. */
export function pageCount(totalPages: number, totalResults: number, limit: number): number {
  if (totalPages > 0) return totalPages;
  if (limit > 0 && totalResults > 0) return Math.max(1, Math.ceil(totalResults / limit));
  return 1;
}

/** The size select's choices: the offered sizes plus the current one, ascending. */
export function pageSizeChoices(offered: readonly number[], current: number): number[] {
  return [...new Set([...offered, current])].sort((a, b) => a - b);
}
