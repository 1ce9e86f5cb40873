import { useEffect } from 'react';
import { toast as sonner, Toaster } from 'sonner';
import { connectToaster, TOAST_DURATION_MS } from '../api/toast';

/** Where the application's toasts appear; `toast` from `@shell/api` shows them. */
export default function AppToaster() {
  // The toaster subscribes in its own effect, which runs before this one: nothing sent after this is lost.
  useEffect(() => connectToaster(sonner), []);
  return <Toaster position="top-right" duration={TOAST_DURATION_MS} containerAriaLabel="Bildirimler" />;
}
