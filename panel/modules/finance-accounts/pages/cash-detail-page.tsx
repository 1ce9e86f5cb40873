import { AccountDetailPage } from './account-detail-page';

export default function CashDetailPage() {
  return <AccountDetailPage type="cash" />;
}
