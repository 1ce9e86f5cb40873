import { useSyncExternalStore } from 'react';
import { Link } from 'react-router';
import { useSession } from '../session';
import { buttonClasses, CloseIcon, IconButton } from '../ui';

// Closing the notice lasts until the page is reloaded.
let dismissed = false;
const listeners = new Set<() => void>();
const subscribe = (listener: () => void) => {
  listeners.add(listener);
  return () => void listeners.delete(listener);
};
function dismiss() {
  dismissed = true;
  listeners.forEach((listener) => listener());
}

/** Recommends a new password while the service says the current one should be renewed. */
export function PasswordNotice() {
  const { user } = useSession();
  const hidden = useSyncExternalStore(subscribe, () => dismissed);
  if (hidden || user?.password_update_recommended !== true) return null;
  return (
    <div
      role="status"
      className="flex items-start gap-3 rounded-md border border-amber-200 bg-amber-50 px-4 py-3 text-sm text-amber-900 dark:border-amber-800 dark:bg-amber-950 dark:text-amber-100"
    >
      <p className="flex-1">
        Hesabınızın güvenliği için şifrenizi yenilemenizi öneririz. Yeni şifrenizi Hesap Ayarları&apos;ndaki
        &quot;Şifre&quot; bölümünden belirleyebilirsiniz.
      </p>
      <Link to="/account/settings" className={buttonClasses('outline', 'sm')}>
        Şifremi güncelle
      </Link>
      <IconButton label="Uyarıyı kapat" onClick={dismiss}>
        <CloseIcon />
      </IconButton>
    </div>
  );
}
