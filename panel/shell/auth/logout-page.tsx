import { useEffect } from 'react';
import { signOut } from '../session';
import { Spinner } from '../ui';
import { useDocumentTitle } from './use-document-title';

/** Signs out as soon as it is shown. */
export function LogoutPage() {
  useDocumentTitle('Çıkış');
  useEffect(() => signOut(), []);
  return (
    <div className="flex min-h-screen items-center justify-center">
      <Spinner label="Çıkış yapılıyor" />
    </div>
  );
}
