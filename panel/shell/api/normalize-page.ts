export interface Page<T> {
  results: T[];
  page: number;
  limit: number;
  totalResults: number;
  totalPages: number;
}

function toNumber(value: unknown): number | undefined {
  if (typeof value === 'number' && Number.isFinite(value)) return value;
  if (typeof value === 'string' && value.trim() !== '') {
    const parsed = Number(value);
    if (Number.isFinite(parsed)) return parsed;
  }
  return undefined;
}

/** Reads a paged answer; a bare array is one page holding every item. */
export function normalizePage<T = unknown>(body: unknown): Page<T> {
  const record =
    body && typeof body === 'object' && !Array.isArray(body) ? (body as Record<string, unknown>) : {};
  const results = (Array.isArray(body) ? body : Array.isArray(record.results) ? record.results : []) as T[];
  const limit = toNumber(record.limit) ?? results.length;
  const totalResults = toNumber(record.totalResults) ?? results.length;
  const page = toNumber(record.page) ?? 1;
  const totalPages =
    toNumber(record.totalPages) ?? (limit > 0 ? Math.ceil(totalResults / limit) : totalResults > 0 ? 1 : 0);
  return { results, page, limit, totalResults, totalPages };
}
