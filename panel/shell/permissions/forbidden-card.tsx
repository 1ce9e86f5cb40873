import { Link } from 'react-router';
import { buttonClasses } from '@shell/ui/button';
import { StatusCard } from './status-card';

/** Shown in place of a page the user may not open; the address stays as typed. */
export function ForbiddenCard() {
  return (
    <StatusCard
      testId="forbidden-card"
      title="Bu sayfaya erişim izniniz bulunmuyor"
      lines={['Eğer bir yanlışlık olduğunuz düşünüyorsanız yöneticiniz ile iletişime geçin.']}
      action={
        <Link to="/dashboard" className={buttonClasses('primary')}>
          Anasayfaya Git
        </Link>
      }
    />
  );
}
