/** Row id: the row's `id` when it is a text or number, else its position. */
export function defaultRowId(row: unknown, index: number): string {
  const id = (row as { id?: unknown } | null)?.id;
  return typeof id === 'string' || typeof id === 'number' ? String(id) : String(index);
}

/** Adds rows to a selection by id, keeping the order in which rows were first selected. */
export function mergeSelection<T>(
  selected: readonly T[],
  added: readonly T[],
  idOf: (row: T) => string,
): T[] {
  const seen = new Set(selected.map(idOf));
  const merged = [...selected];
  for (const row of added) {
    const id = idOf(row);
    if (!seen.has(id)) {
      seen.add(id);
      merged.push(row);
    }
  }
  return merged;
}

export function removeFromSelection<T>(
  selected: readonly T[],
  removed: readonly T[],
  idOf: (row: T) => string,
): T[] {
  const gone = new Set(removed.map(idOf));
  return selected.filter((row) => !gone.has(idOf(row)));
}
