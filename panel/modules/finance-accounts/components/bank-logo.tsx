import { useState } from 'react';

/** The bank's logo (96 by 40); when it is missing or fails, a bank icon and the bank's name. */
export function BankLogo({ bank }: { bank?: { name?: string; logo?: string | null } | null }) {
  const [failed, setFailed] = useState(false);
  const logo = bank?.logo;
  if (logo && !failed)
    return (
      <img src={logo} alt={bank?.name ?? 'Banka'} width={96} height={40} onError={() => setFailed(true)} />
    );
  return (
    <span className="inline-flex items-center gap-1 text-xs text-app-muted">
      <svg aria-hidden="true" viewBox="0 0 24 24" className="h-4 w-4" fill="none" stroke="currentColor">
        <path d="M3 10h18M5 10v8m4-8v8m6-8v8m4-8v8M3 20h18M12 3l9 5H3l9-5z" strokeWidth="1.5" />
      </svg>
      {bank?.name || 'Banka'}
    </span>
  );
}
