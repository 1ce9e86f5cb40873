import { useRef, useState } from 'react';
import { toast } from '../api/toast';
import { Button, Dialog, DialogContent } from '../ui';
import { platform } from './platform';
import { closePreview, type PreviewRequest } from './preview-store';

function failureText(error: unknown, fallback: string) {
  return error instanceof Error && error.message ? error.message : fallback;
}

/** The document preview opened by `platform.previewHtml`; one at a time. */
export default function PreviewDialog({ request }: { request: PreviewRequest }) {
  const frameRef = useRef<HTMLIFrameElement>(null);
  const [busy, setBusy] = useState(false);
  const title = request.title || 'Önizleme';
  const printable = request.printable ?? true;

  const download = async () => {
    if (!request.downloadName) return;
    setBusy(true);
    try {
      await platform.saveFile({
        data: request.html,
        filename: request.downloadName,
        mime: 'text/html;charset=utf-8',
      });
    } catch (error) {
      toast.error(failureText(error, 'Dosya kaydedilemedi.'));
    } finally {
      setBusy(false);
    }
  };

  const print = async () => {
    try {
      if (platform.kind === 'desktop') {
        await platform.printHtml(request.html, { documentTitle: title });
      } else {
        frameRef.current?.contentWindow?.print();
      }
    } catch (error) {
      toast.error(failureText(error, 'Yazdırılamadı.'));
    }
  };

  return (
    <Dialog open onOpenChange={(open) => (open ? undefined : closePreview())}>
      <DialogContent
        title={title}
        description="Belge önizlemesi"
        hideDescription
        size="xl"
        className="h-[90vh]"
        footer={
          <>
            {request.downloadName ? (
              <Button variant="outline" onClick={download} loading={busy}>
                İndir
              </Button>
            ) : null}
            {printable ? <Button onClick={print}>Yazdır</Button> : null}
          </>
        }
      >
        <iframe
          ref={frameRef}
          title={title}
          data-testid="preview-frame"
          sandbox="allow-same-origin allow-modals"
          srcDoc={request.html}
          className="h-full w-full rounded border border-app-border bg-white"
        />
      </DialogContent>
    </Dialog>
  );
}
