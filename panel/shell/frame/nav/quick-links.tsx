import { Link } from 'react-router';
import { useAppMenu } from '@shell/menu';
import { cn } from '@shell/ui/cn';
import { Icon } from '../icons';
import { PulseDot } from '../header/pulse-dot';

/** The flat list of shortcuts in the top bar. */
export function QuickLinks({ className, iconsOnly }: { className?: string; iconsOnly?: boolean }) {
  const { menu, active } = useAppMenu();
  if (menu.quickLinks.length === 0) return null;
  return (
    <nav
      aria-label="Hızlı bağlantılar"
      className={cn('flex items-center gap-1', className)}
      data-testid="quick-links"
    >
      {menu.quickLinks.map((link) => {
        const current = active?.source === 'quick' && active.leaf.id === link.id;
        return (
          <Link
            key={link.id}
            to={link.path}
            data-tour={link.tourId}
            aria-current={current ? 'page' : undefined}
            aria-label={iconsOnly ? link.title : undefined}
            title={link.title}
            className={cn(
              'relative inline-flex items-center gap-1.5 rounded-md px-2 py-1.5 text-sm text-app-muted hover:bg-zinc-100 hover:text-app-fg dark:hover:bg-zinc-800',
              current && 'bg-zinc-100 text-app-fg dark:bg-zinc-800',
            )}
          >
            {link.icon ? <Icon name={link.icon} /> : null}
            {iconsOnly ? null : <span className="hidden whitespace-nowrap 2xl:inline">{link.title}</span>}
            {link.indicator === 'success-pulse' ? (
              <span className="absolute top-1 right-1 inline-flex">
                <PulseDot tone="success" />
              </span>
            ) : null}
          </Link>
        );
      })}
    </nav>
  );
}
