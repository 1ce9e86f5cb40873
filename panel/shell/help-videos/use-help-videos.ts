import { getHelpVideoSettings } from '@shell/settings';
import { helpVideoCatalogue, type HelpVideo } from './catalogue';
import { readyVideos, videoForPath } from './help-video-match';

let ready: HelpVideo[] | null = null;

/** The videos on offer; none when help videos are switched off. */
export function availableVideos(): readonly HelpVideo[] {
  if (!getHelpVideoSettings().enabled) return [];
  ready ??= readyVideos(helpVideoCatalogue);
  return ready;
}

export function helpVideoForPath(path: string): HelpVideo | null {
  return videoForPath(availableVideos(), path);
}
