export const bulkKeys = {
  all: ['bulk-transactions'] as const,
  history: (kind: BulkKind) => ['bulk-transactions', `${kind}-history`] as const,
  lookup: (name: string, companyId: unknown) => ['bulk-transactions', 'lookup', name, companyId] as const,
};

export type BulkKind = 'registration' | 'payments';

/** Cache roots of other screens that an import makes out of date. */
export const staleAfterImport: Record<BulkKind, readonly string[]> = {
  registration: ['applications', 'registrations', 'students'],
  payments: ['finance', 'payments', 'banks', 'cashes', 'finance-accounts', 'current-accounts'],
};
