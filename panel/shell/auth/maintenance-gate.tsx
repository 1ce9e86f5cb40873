import { useRef, useState, type ReactNode } from 'react';
import { refreshSessionUser, signOut, useSession } from '../session';
import { Button, Card, CardContent, CardFooter, CardHeader, CardTitle } from '../ui';

/** While the institution is under maintenance the whole panel gives way to a notice. */
export function MaintenanceGate({ children }: { children: ReactNode }) {
  const { user } = useSession();
  const [busy, setBusy] = useState(false);
  const running = useRef(false);

  if (user?.company?.is_maintance !== true) return <>{children}</>;

  async function reload() {
    if (running.current) return;
    running.current = true;
    setBusy(true);
    try {
      await refreshSessionUser();
    } catch {
      // A rejected token has already ended the session; anything else keeps the notice.
    } finally {
      running.current = false;
      setBusy(false);
    }
  }

  return (
    <div className="flex min-h-screen items-center justify-center bg-app-bg p-6">
      <Card className="w-full max-w-lg" role="alert">
        <CardHeader>
          <CardTitle className="text-xl">Bakım Çalışması!</CardTitle>
        </CardHeader>
        <CardContent className="flex flex-col gap-3 text-sm">
          <p>Değerli Ziyaretçilerimiz, </p>
          <p>
            Web sitemizde güncelleme ve bakım çalışması yapılıyor. Bu süreçte kısa kesintiler olabilir.
            Anlayışınız için teşekkür ederiz.
          </p>
          <p>Saygılarımızla,</p>
        </CardContent>
        <CardFooter>
          <Button variant="outline" onClick={signOut}>
            Çıkış Yap
          </Button>
          <Button loading={busy} onClick={() => void reload()}>
            Sayfayı Yenile
          </Button>
        </CardFooter>
      </Card>
    </div>
  );
}
