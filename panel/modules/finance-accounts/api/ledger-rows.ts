import type { LedgerKind, LedgerRow } from './accounts';

export type Direction = 'Gelir' | 'Gider';

function text(value: unknown): string {
  return typeof value === 'string' ? value : value === null || value === undefined ? '' : String(value);
}

function nested(row: LedgerRow, key: string): Record<string, unknown> {
  const value = row[key];
  return value && typeof value === 'object' ? (value as Record<string, unknown>) : {};
}

/**
 * The "Durum" of a ledger row as the account sees it: payments always came in; an entry by its type; a
 * transfer by its side; a current-account movement reversed (a "Gelir" paid to the holder left the register).
 */
export function ledgerDirection(kind: LedgerKind, row: LedgerRow): Direction {
  switch (kind) {
    case 'payments':
      return 'Gelir';
    case 'income-expenses':
      return text(nested(row, 'type').type) === 'Gider' ? 'Gider' : 'Gelir';
    case 'transfers':
      return text(row.type) === 'Gider' ? 'Gider' : 'Gelir';
    case 'current-account-activities':
      return text(row.type) === 'Gelir' ? 'Gider' : 'Gelir';
  }
}

/** The account column: the row's register or bank key; for a transfer the side that is this account. */
export function ledgerAccountKey(kind: LedgerKind, row: LedgerRow): string {
  if (kind === 'transfers') return text(row.type) === 'Gelir' ? text(row.target) : text(row.source);
  return text(row.cash_id) || text(row.bank_id);
}

/** The label and value rows of a ledger row's detail sheet. */
export function ledgerDetailRows(kind: LedgerKind, row: LedgerRow): { label: string; value: string }[] {
  const direction = ledgerDirection(kind, row);
  switch (kind) {
    case 'payments': {
      const user = nested(row, 'user_info');
      return [
        { label: 'Türü', value: 'Öğrenci kayıt ödemesi' },
        { label: 'Öğrenci ID', value: text(user.unique_id) },
        { label: 'Öğrenci TC Kimlik No', value: text(user.identity) },
        { label: 'Öğrenci Adı Soyadı', value: text(user.name_lastname) },
        { label: 'Açıklama', value: text(row.payment_note) },
      ];
    }
    case 'income-expenses': {
      const type = nested(row, 'type');
      return [
        { label: 'Türü', value: 'Gelir / Gider Hareketi' },
        { label: text(type.type) === 'Gider' ? 'Gider Tipi' : 'Gelir Tipi', value: text(type.type_name) },
        { label: 'Açıklama', value: text(row.description) },
      ];
    }
    case 'current-account-activities': {
      const account = nested(row, 'current_account_info');
      const staff = nested(row, 'employee_info');
      const holder = Object.keys(account).length
        ? {
            label: 'Cari Hesap Adı',
            value: text(account.name)
              ? `${text(account.name)} ${text(account.surname)}`.trim()
              : text(account.company_name),
          }
        : { label: 'Personel Adı', value: `${text(staff.name)} ${text(staff.surname)}`.trim() };
      return [
        { label: 'Türü', value: 'Cari Hesap Hareketi' },
        holder,
        { label: 'Açıklama', value: text(row.description) },
      ];
    }
    case 'transfers': {
      const side = (prefix: 'source' | 'target', label: string) => {
        const bank = nested(row, `${prefix}_bank_info`);
        const cash = nested(row, `${prefix}_cash_info`);
        return Object.keys(bank).length
          ? { label: `${label} Banka Adı`, value: text(bank.account_name) }
          : { label: `${label} Kasa Adı`, value: text(cash.name) };
      };
      return [
        { label: 'Türü', value: 'Virman Hareketi' },
        { label: 'Tipi', value: direction },
        side('source', 'Kaynak'),
        side('target', 'Hedef'),
        { label: 'Açıklama', value: text(row.description) },
      ];
    }
  }
}
