import type { HelpVideo, HelpVideoCatalogue } from './catalogue';

const segmentsOf = (path: string) => path.split('/').filter((segment) => segment !== '');

/**
 * How well a pattern fits a path: literal segments weigh most, then the
 * number of segments, and a pattern without a final `*` wins a tie. Null when
 * it does not fit.
 */
export function scoreRoutePattern(pattern: string, path: string): number | null {
  const wanted = segmentsOf(pattern);
  const actual = segmentsOf(path.split(/[?#]/)[0] ?? '');
  const wildcard = wanted[wanted.length - 1] === '*';
  const fixed = wildcard ? wanted.slice(0, -1) : wanted;
  if (wildcard ? wanted.length > actual.length : wanted.length !== actual.length) return null;
  let literals = 0;
  for (let index = 0; index < fixed.length; index += 1) {
    const segment = fixed[index]!;
    if (segment.startsWith(':')) continue;
    if (segment !== actual[index]) return null;
    literals += 1;
  }
  return 10000 * literals + 10 * wanted.length + (wildcard ? 0 : 1);
}

export function readyVideos(catalogue: HelpVideoCatalogue): HelpVideo[] {
  return catalogue.videos.filter((video) => video.status === 'ready');
}

/** The video whose best route pattern scores highest for the path; ties keep the first. */
export function videoForPath(videos: readonly HelpVideo[], path: string): HelpVideo | null {
  let best: HelpVideo | null = null;
  let bestScore = -1;
  for (const video of videos) {
    for (const pattern of video.routes) {
      const score = scoreRoutePattern(pattern, path);
      if (score !== null && score > bestScore) {
        best = video;
        bestScore = score;
      }
    }
  }
  return best;
}

/** Categories in first-seen order, each with its videos by `order`. */
export function groupByCategory(
  videos: readonly HelpVideo[],
): Array<{ category: string; videos: HelpVideo[] }> {
  const groups = new Map<string, HelpVideo[]>();
  for (const video of videos) {
    const list = groups.get(video.category) ?? [];
    list.push(video);
    groups.set(video.category, list);
  }
  return [...groups].map(([category, list]) => ({
    category,
    videos: [...list].sort((a, b) => a.order - b.order),
  }));
}

/** m:ss, or h:mm:ss from one hour. */
export function formatDuration(totalSeconds: number): string {
  const seconds = Math.max(0, Math.floor(totalSeconds));
  const h = Math.floor(seconds / 3600);
  const m = Math.floor((seconds % 3600) / 60);
  const s = String(seconds % 60).padStart(2, '0');
  return h > 0 ? `${h}:${String(m).padStart(2, '0')}:${s}` : `${m}:${s}`;
}

export interface VideoFiles {
  video: string;
  captions: string;
  poster: string;
}

export function videoFiles(slug: string, settingBase: string | null, catalogueBase: string): VideoFiles {
  const base = (settingBase ?? catalogueBase).replace(/\/+$/, '');
  const stem = `${base}/${slug}/${slug}`;
  return { video: `${stem}.mp4`, captions: `${stem}.vtt`, poster: `${stem}.poster.webp` };
}
