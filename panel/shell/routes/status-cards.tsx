import { Link } from 'react-router';
import { buttonClasses } from '@shell/ui/button';
import { StatusCard } from '@shell/permissions';
import { PageHeader } from './signed-in-frame';

function HomeLink() {
  return (
    <Link to="/dashboard" className={buttonClasses('primary')}>
      Anasayfa
    </Link>
  );
}

export function NotFoundCard() {
  return (
    <>
      <PageHeader title="Sayfa Bulunamadı" hidden />
      <StatusCard
        testId="not-found-card"
        title="Sayfa Bulunamadı"
        lines={[
          'Aradığınız sayfa bulunamadı! ',
          ' Bu sayfaya yetkiniz olmadığını düşünüyorsanız lütfen sistem yöneticiniz ile iletişime geçin',
        ]}
        action={<HomeLink />}
      />
    </>
  );
}

export function SystemErrorCard() {
  return (
    <>
      <PageHeader title="Sistem Hatası" hidden />
      <StatusCard
        testId="system-error-card"
        title="Sistem Hatası"
        lines={['Bir şeyler yanlış gitti! ', ' Lütfen daha sonra tekrar deneyin']}
        action={<HomeLink />}
      />
    </>
  );
}
