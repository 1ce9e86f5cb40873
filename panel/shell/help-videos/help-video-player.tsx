import { Dialog, DialogContent } from '@shell/ui/dialog';
import { getHelpVideoSettings } from '@shell/settings';
import { helpVideoCatalogue, type HelpVideo } from './catalogue';
import { formatDuration, videoFiles } from './help-video-match';

export interface HelpVideoPlayerProps {
  video: HelpVideo | null;
  onClose: () => void;
}

/** Plays one help video with its captions in a dialog. */
export function HelpVideoPlayer({ video, onClose }: HelpVideoPlayerProps) {
  const files = video
    ? videoFiles(video.slug, getHelpVideoSettings().baseUrl, helpVideoCatalogue.baseUrl)
    : null;
  return (
    <Dialog open={video !== null} onOpenChange={(open) => !open && onClose()}>
      {video && files ? (
        <DialogContent
          title={video.title}
          description={`${video.summary} (${formatDuration(video.durationSeconds)})`}
          size="lg"
        >
          <div className="p-4">
            <video
              className="aspect-video w-full rounded-md bg-black"
              controls
              preload="metadata"
              poster={files.poster}
              src={files.video}
            >
              <track kind="captions" srcLang="tr" label="Türkçe" src={files.captions} default />
            </video>
          </div>
        </DialogContent>
      ) : null}
    </Dialog>
  );
}
