import { Link } from 'react-router';
import { BRAND } from '@shell/boot/brand';
import { cn } from '@shell/ui/cn';

/** The product logo; the mini variant for narrow columns, light and dark images switched by theme. */
export function BrandLogo({
  mini,
  onDark,
  className,
}: {
  mini?: boolean;
  onDark?: boolean;
  className?: string;
}) {
  const light = mini ? BRAND.miniLogo : BRAND.logo;
  const dark = mini ? BRAND.miniLogoDark : BRAND.logoDark;
  return (
    <Link
      to="/dashboard"
      className={cn('inline-flex items-center', className)}
      aria-label={`${BRAND.name} anasayfa`}
    >
      {onDark ? (
        <img src={dark} alt={BRAND.name} className={mini ? 'h-8' : 'h-7'} />
      ) : (
        <>
          <img src={light} alt={BRAND.name} className={cn(mini ? 'h-8' : 'h-7', 'dark:hidden')} />
          <img src={dark} alt={BRAND.name} className={cn(mini ? 'h-8' : 'h-7', 'hidden dark:block')} />
        </>
      )}
    </Link>
  );
}
