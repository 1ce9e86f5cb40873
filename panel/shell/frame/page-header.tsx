import { useEffect, useState, type ReactNode } from 'react';
import { Link, useLocation, useNavigate } from 'react-router';
import { useAppMenu } from '@shell/menu';
import { useRouteMeta } from '@shell/routes/route-meta';
import { helpVideoForPath } from '@shell/help-videos/use-help-videos';
import { HelpVideoPlayer } from '@shell/help-videos/help-video-player';
import type { HelpVideo } from '@shell/help-videos/catalogue';
import { warn } from '@shell/platform/log';
import { Button } from '@shell/ui/button';
import { Spinner } from '@shell/ui/spinner';
import { cn } from '@shell/ui/cn';
import { usePageHeadingFocus } from '@shell/app/page-change';
import { buildBreadcrumbs, type Crumb } from './breadcrumbs';
import { resolvePageTitle, windowTitle } from './window-title';
import { Icon } from './icons';

export interface PageHeaderProps {
  title?: string;
  /** Drawn instead of the title text; the text still names the window. */
  titleElement?: ReactNode;
  description?: ReactNode;
  actions?: ReactNode;
  tabs?: ReactNode;
  /** Replaces the crumbs drawn from the menu. */
  breadcrumbs?: readonly Crumb[];
  /** Crumbs added after the menu's trail. */
  trail?: readonly Crumb[];
  /** Where "Geri" goes: an address, or -1 for the previous page. */
  back?: string | -1;
  loading?: boolean;
  hidden?: boolean;
}

/** Title, crumbs, actions and tabs of a page; also names the window. */
export function PageHeader(props: PageHeaderProps) {
  const { title, titleElement, description, actions, tabs, breadcrumbs, trail, back, loading, hidden } =
    props;
  const route = useRouteMeta();
  const { active } = useAppMenu();
  const { pathname } = useLocation();
  const navigate = useNavigate();
  const [playing, setPlaying] = useState<HelpVideo | null>(null);
  const resolved = resolvePageTitle(title, route?.title, active?.leaf.title);
  const heading = usePageHeadingFocus<HTMLHeadingElement>(resolved);

  useEffect(() => {
    if (resolved === '') warn('PageHeader', `başlık bulunamadı (${pathname}).`);
    document.title = windowTitle(resolved);
  }, [resolved, pathname]);

  if (hidden) return null;
  const crumbs = buildBreadcrumbs(active, breadcrumbs, trail);
  const video = helpVideoForPath(pathname);
  const fullscreen = route?.chrome === 'fullscreen';
  const backButton =
    back !== undefined ? (
      <Button
        variant="ghost"
        size="sm"
        aria-label="Geri"
        onClick={() => (back === -1 ? navigate(-1) : navigate(back))}
      >
        <Icon name="arrow-left" />
        <span>Geri</span>
      </Button>
    ) : null;

  return (
    <header className={cn('flex flex-col gap-3', fullscreen ? 'pb-2' : 'pb-5')} data-testid="page-header">
      {!fullscreen && crumbs.length > 0 ? (
        <nav aria-label="Sayfa konumu">
          <ol className="flex flex-wrap items-center gap-1 text-xs text-app-muted">
            {crumbs.map((crumb, index) => (
              <li key={`${crumb.title}-${index}`} className="flex items-center gap-1">
                {index > 0 ? <span aria-hidden="true">/</span> : null}
                {crumb.path ? (
                  <Link className="hover:text-app-fg hover:underline" to={crumb.path}>
                    {crumb.title}
                  </Link>
                ) : (
                  <span aria-current={index === crumbs.length - 1 ? 'page' : undefined}>{crumb.title}</span>
                )}
              </li>
            ))}
          </ol>
        </nav>
      ) : null}
      <div className="flex flex-wrap items-center gap-3">
        {backButton}
        <div className="flex min-w-0 flex-1 flex-col gap-1">
          <h1
            ref={heading}
            tabIndex={-1}
            className={cn(
              'truncate font-semibold outline-none text-app-fg',
              fullscreen ? 'text-base' : 'text-xl',
            )}
          >
            {titleElement ?? resolved}
          </h1>
          {description && !fullscreen ? <p className="text-sm text-app-muted">{description}</p> : null}
        </div>
        {loading ? <Spinner label="Yükleniyor" /> : null}
        {video ? (
          <Button
            variant="outline"
            size="sm"
            onClick={() => setPlaying(video)}
            aria-label={`Yardım videosu: ${video.title}`}
          >
            <Icon name="video" />
            <span>Yardım videosu</span>
          </Button>
        ) : null}
        {actions ? <div className="flex flex-wrap items-center gap-2">{actions}</div> : null}
      </div>
      {tabs ? <div>{tabs}</div> : null}
      <HelpVideoPlayer video={playing} onClose={() => setPlaying(null)} />
    </header>
  );
}
