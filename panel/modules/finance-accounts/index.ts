export { default as routes } from './routes';
// Shared with the other finance modules (transfers, income and expense, the end-of-day report).
export {
  accountLabel,
  accountTypeOf,
  banksQuery,
  cashesQuery,
  markBalancesStale,
  reloadAccounts,
  type AccountType,
  type BankRow,
  type CashRow,
} from './api/accounts';
export { plainAmountText, sumLira, toKurus } from './api/money';
export { AccountSelect, type AccountSelectProps } from './components/account-select';
