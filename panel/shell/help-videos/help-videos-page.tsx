import { useState } from 'react';
import { PageHeader } from '@shell/frame/page-header';
import { EmptyState } from '@shell/ui/empty-state';
import { getHelpVideoSettings } from '@shell/settings';
import { helpVideoCatalogue, type HelpVideo } from './catalogue';
import { formatDuration, groupByCategory, videoFiles } from './help-video-match';
import { HelpVideoPlayer } from './help-video-player';
import { availableVideos } from './use-help-videos';

/** The help-video library, by category. */
export default function HelpVideosPage() {
  const [playing, setPlaying] = useState<HelpVideo | null>(null);
  const groups = groupByCategory(availableVideos());
  return (
    <>
      <PageHeader description="Panelin bölümlerini anlatan kısa videolar." />
      {groups.length === 0 ? <EmptyState title="Yardım videosu bulunmuyor." /> : null}
      {groups.map((group) => (
        <section key={group.category} aria-label={group.category} className="mb-8">
          <h2 className="mb-3 text-sm font-semibold text-app-fg">{group.category}</h2>
          <ul className="grid gap-4 sm:grid-cols-2 xl:grid-cols-3">
            {group.videos.map((video) => (
              <li key={video.slug}>
                <button
                  type="button"
                  onClick={() => setPlaying(video)}
                  className="flex w-full flex-col overflow-hidden rounded-lg border border-app-border bg-app-surface text-left hover:border-primary-400"
                >
                  <img
                    src={
                      videoFiles(video.slug, getHelpVideoSettings().baseUrl, helpVideoCatalogue.baseUrl)
                        .poster
                    }
                    alt=""
                    className="aspect-video w-full bg-zinc-100 object-cover dark:bg-zinc-800"
                    loading="lazy"
                  />
                  <span className="flex flex-col gap-1 p-3">
                    <span className="text-sm font-semibold">{video.title}</span>
                    <span className="text-xs text-app-muted">{video.summary}</span>
                    <span className="text-xs text-app-muted">
                      Video • {formatDuration(video.durationSeconds)}
                    </span>
                  </span>
                </button>
              </li>
            ))}
          </ul>
        </section>
      ))}
      <HelpVideoPlayer video={playing} onClose={() => setPlaying(null)} />
    </>
  );
}
