import { useEffect, useMemo, useState } from 'react';
import { useNavigate } from 'react-router';
import { keepPreviousData, useQuery } from '@tanstack/react-query';
import { apiClient } from '@shell/api';
import { useAppMenu } from '@shell/menu';
import { useSessionSnapshot } from '@shell/permissions';
import { availableVideos } from '@shell/help-videos/use-help-videos';
import { HelpVideoPlayer } from '@shell/help-videos/help-video-player';
import type { HelpVideo } from '@shell/help-videos/catalogue';
import { Dialog, DialogContent } from '@shell/ui/dialog';
import { Icon } from '@shell/frame/icons';
import { cn } from '@shell/ui/cn';
import { globalSearch, isEditableTarget, useGlobalSearchOpen } from './search-store';
import {
  MIN_QUERY_LENGTH,
  searchPages,
  searchVideos,
  serviceGroups,
  type GlobalSearchAnswer,
  type SearchHit,
} from './search-local';
import { useDebounced } from './use-debounced';

export const SEARCH_DEBOUNCE_MS = 350;

/** Ctrl+K / Cmd+K opens the search, except while typing into editable text. */
function useSearchShortcut() {
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (!(event.ctrlKey || event.metaKey) || event.key.toLowerCase() !== 'k') return;
      if (isEditableTarget(event.target)) return;
      event.preventDefault();
      globalSearch.open();
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, []);
}

function HitGroup({
  title,
  hits,
  onChoose,
}: {
  title: string;
  hits: SearchHit[];
  onChoose: (hit: SearchHit) => void;
}) {
  if (hits.length === 0) return null;
  return (
    <section aria-label={title} className="py-2">
      <h3 className="px-4 pb-1 text-xs font-semibold tracking-wide text-app-muted uppercase">{title}</h3>
      <ul>
        {hits.map((hit) => {
          const selectable = hit.path !== undefined || hit.video !== undefined;
          const body = (
            <>
              <span className="truncate text-sm font-medium text-app-fg">{hit.title}</span>
              {hit.detail ? <span className="truncate text-xs text-app-muted">{hit.detail}</span> : null}
            </>
          );
          return (
            <li key={hit.key}>
              {selectable ? (
                <button
                  type="button"
                  onClick={() => onChoose(hit)}
                  className="flex w-full flex-col items-start px-4 py-2 text-left hover:bg-zinc-100 focus-visible:bg-zinc-100 dark:hover:bg-zinc-800 dark:focus-visible:bg-zinc-800"
                >
                  {body}
                </button>
              ) : (
                <div className="flex flex-col px-4 py-2">{body}</div>
              )}
            </li>
          );
        })}
      </ul>
    </section>
  );
}

function SearchBody({ onChoose }: { onChoose: (hit: SearchHit) => void }) {
  const [text, setText] = useState('');
  const trimmed = text.trim();
  const debounced = useDebounced(trimmed, SEARCH_DEBOUNCE_MS);
  const { menu } = useAppMenu();
  const companyId = useSessionSnapshot().user?.company_id;
  const enough = trimmed.length >= MIN_QUERY_LENGTH;
  const service = useQuery({
    queryKey: ['search', 'global', companyId, debounced],
    queryFn: async ({ signal }) =>
      (
        await apiClient.get<GlobalSearchAnswer>('/search/global', {
          params: { company_id: companyId, q: debounced },
          signal,
        })
      ).data,
    enabled: debounced.length >= MIN_QUERY_LENGTH && companyId !== undefined,
    placeholderData: keepPreviousData,
    meta: { silent: true },
  });
  const groups = serviceGroups(enough ? service.data : null);
  const pages = useMemo(() => searchPages(menu, trimmed), [menu, trimmed]);
  const videos = useMemo(() => searchVideos(availableVideos(), trimmed), [trimmed]);
  const total =
    groups.students.length +
    groups.users.length +
    groups.currentAccounts.length +
    pages.length +
    videos.length;

  return (
    <div className="flex flex-col">
      <div className="flex items-center gap-2 border-b border-app-border px-4">
        <Icon name="search" className="text-app-muted" />
        <input
          autoFocus
          type="search"
          aria-label="Ara"
          placeholder="Öğrenci, veli, personel ara..."
          value={text}
          onChange={(event) => setText(event.target.value)}
          className="h-12 flex-1 bg-transparent text-sm text-app-fg outline-none placeholder:text-app-muted"
        />
      </div>
      <div className="max-h-[60vh] overflow-y-auto" aria-live="polite">
        {!enough ? (
          <p className="px-4 py-6 text-center text-sm text-app-muted">
            Aramak için en az {MIN_QUERY_LENGTH} karakter yazın.
          </p>
        ) : total === 0 && !service.isFetching ? (
          <p className="px-4 py-6 text-center text-sm text-app-muted">Sonuç bulunamadı.</p>
        ) : (
          <>
            <HitGroup title="Öğrenciler" hits={groups.students} onChoose={onChoose} />
            <HitGroup title="Kullanıcılar" hits={groups.users} onChoose={onChoose} />
            <HitGroup title="Cari Hesaplar" hits={groups.currentAccounts} onChoose={onChoose} />
            <HitGroup title="Sayfalar" hits={pages} onChoose={onChoose} />
            <HitGroup title="Yardım Videoları" hits={videos} onChoose={onChoose} />
          </>
        )}
      </div>
    </div>
  );
}

/** The window-wide search dialog. */
export function GlobalSearch() {
  useSearchShortcut();
  const open = useGlobalSearchOpen();
  const navigate = useNavigate();
  const [video, setVideo] = useState<HelpVideo | null>(null);
  const choose = (hit: SearchHit) => {
    globalSearch.close();
    if (hit.video) setVideo(hit.video);
    else if (hit.path) void navigate(hit.path);
  };
  return (
    <>
      <Dialog open={open} onOpenChange={globalSearch.setOpen}>
        <DialogContent title="Arama" size="md" className="top-[15vh] translate-y-0">
          {open ? <SearchBody onChoose={choose} /> : null}
        </DialogContent>
      </Dialog>
      <HelpVideoPlayer video={video} onClose={() => setVideo(null)} />
    </>
  );
}

/** The "Ara" button of the header. */
export function SearchTrigger({ className, compact }: { className?: string; compact?: boolean }) {
  return (
    <button
      type="button"
      onClick={globalSearch.open}
      aria-keyshortcuts="Control+K Meta+K"
      className={cn(
        'inline-flex h-9 items-center gap-2 rounded-md border border-app-border px-3 text-sm text-app-muted hover:text-app-fg',
        className,
      )}
    >
      <Icon name="search" />
      <span className={compact ? 'sr-only' : undefined}>Ara</span>
      {!compact ? (
        <kbd className="ml-2 hidden rounded border border-app-border px-1 text-[10px] whitespace-nowrap 2xl:inline">
          Ctrl K
        </kbd>
      ) : null}
    </button>
  );
}
