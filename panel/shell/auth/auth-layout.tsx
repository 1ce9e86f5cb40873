import { Link, Outlet, useLocation } from 'react-router';
import { BRAND } from '../boot/brand';
import { cn } from '../ui';

const TILES = [
  ['Kayıt ve öğrenci', 'Ön kayıttan kesin kayda, yoklamadan ödeve bütün öğrenci süreçleri.'],
  ['Tahsilat ve finans', 'Taksit, tahsilat, kasa ve banka hareketleri tek ekranda.'],
  ['Sınav ve optik okuma', 'Deneme sonuçları, kazanım analizleri ve öğrenci raporları.'],
  ['Veli iletişimi', 'SMS, duyuru ve mobil uygulamayla velilere anında ulaşın.'],
] as const;

/** A decorative miniature of the panel: a menu column, a header and a few cards. */
function PanelPreview() {
  return (
    <div aria-hidden="true" className="hidden rounded-xl border border-white/15 bg-white/5 p-3 xl:block">
      <div className="flex gap-3">
        <div className="flex w-16 flex-col gap-2">
          {[0, 1, 2, 3, 4].map((i) => (
            <div key={i} className="h-2 rounded bg-white/20" />
          ))}
        </div>
        <div className="flex flex-1 flex-col gap-2">
          <div className="h-3 w-1/2 rounded bg-white/30" />
          <div className="grid grid-cols-3 gap-2">
            {[0, 1, 2].map((i) => (
              <div key={i} className="h-12 rounded-md bg-white/10" />
            ))}
          </div>
          <div className="h-16 rounded-md bg-white/10" />
        </div>
      </div>
    </div>
  );
}

/** The two-sided frame of the sign-in pages: the form on one side, the product on the other. */
export function AuthLayout() {
  const wide = useLocation().pathname.startsWith('/auth/registration');
  return (
    <div className="flex min-h-screen bg-app-bg text-app-fg">
      <main
        className={cn('flex w-full flex-col items-center justify-center p-6', wide ? 'lg:w-3/5' : 'lg:w-1/2')}
      >
        <div className={cn('w-full', wide ? 'max-w-3xl' : 'max-w-md')}>
          <Outlet />
        </div>
      </main>
      <aside
        aria-label="Tanıtım"
        className={cn(
          'hidden flex-col justify-center gap-8 bg-primary-900 p-12 text-white lg:flex',
          wide ? 'lg:w-2/5' : 'lg:w-1/2',
        )}
      >
        <Link to="/auth/login" className="self-start">
          <img src={BRAND.logoDark} alt={BRAND.name} height={40} className="h-10" />
        </Link>
        <div className="flex flex-col gap-3">
          <h2 className="text-3xl font-semibold">Öğrenmeye Yeniden Bakış</h2>
          <p className="max-w-xl text-sm text-white/80">
            Kelvora, öğrenci-öğretmen iletişimini güçlendirerek kişiselleştirilmiş öğrenme deneyimleri ve
            verimli eğitim süreçleri sunar, modern eğitimde önemli bir rol oynar.
          </p>
        </div>
        <ul className="grid max-w-xl grid-cols-2 gap-3">
          {TILES.map(([title, text]) => (
            <li key={title} className="rounded-lg border border-white/15 bg-white/5 p-4">
              <p className="text-sm font-semibold">{title}</p>
              <p className="mt-1 text-xs text-white/75">{text}</p>
            </li>
          ))}
        </ul>
        <PanelPreview />
      </aside>
    </div>
  );
}
