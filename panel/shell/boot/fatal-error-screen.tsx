import { Button } from '../ui';
import { BRAND } from './brand';

export interface FatalErrorScreenProps {
  onRetry: () => void;
}

function FailureIllustration() {
  return (
    <svg viewBox="0 0 160 120" className="h-32 w-44 text-zinc-300 dark:text-zinc-700" aria-hidden="true">
      <rect x="16" y="18" width="128" height="84" rx="10" fill="none" stroke="currentColor" strokeWidth="4" />
      <path d="M16 38h128" stroke="currentColor" strokeWidth="4" />
      <circle cx="30" cy="28" r="3" fill="currentColor" />
      <circle cx="42" cy="28" r="3" fill="currentColor" />
      <path
        d="m64 56 32 32M96 56 64 88"
        stroke="#424874"
        strokeWidth="6"
        strokeLinecap="round"
        className="dark:stroke-[#6f79bd]"
      />
    </svg>
  );
}

/** Shown in place of the panel when the start fails or a render error escapes every page. */
export function FatalErrorScreen({ onRetry }: FatalErrorScreenProps) {
  return (
    <div
      data-testid="fatal-error"
      role="alert"
      className="flex min-h-full flex-col items-center justify-center gap-5 bg-app-bg px-6 py-12 text-center text-app-fg"
    >
      <img src={BRAND.logo} alt={BRAND.name} className="h-11 dark:hidden" />
      <img src={BRAND.logoDark} alt={BRAND.name} className="hidden h-11 dark:block" />
      <FailureIllustration />
      <h1 className="text-2xl font-semibold">Sistem Hatası</h1>
      <p className="text-sm text-app-muted">
        Bir şeyler yanlış gitti!
        <br />
        Lütfen daha sonra tekrar deneyin
      </p>
      <Button onClick={onRetry}>Tekrar Dene</Button>
    </div>
  );
}
